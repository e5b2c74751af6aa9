#pragma once

#include <vector>

// A sum of doubles kept exactly, as non-overlapping parts, so that numbers can be added and taken
// away again in any order and value() is always the exact sum rounded once: a total kept over a
// list as its rows come, change and go reads the same as the total of the rows added afresh.
class ExactSum {
public:
    void add(double x);
    void subtract(double x) { add(-x); }
    // The exact sum, rounded to the nearest double (ties to even).
    double value() const;

private:
    std::vector<double> m_parts;  // by magnitude, smallest first; none overlap
};
