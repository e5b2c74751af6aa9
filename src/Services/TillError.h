#pragma once

#include "Utilities/DravikError.h"

// Failures of the till: opening, counting and closing shifts, pay-ins and pay-outs.
class TillError : public DravikError {
public:
    enum class Kind { shiftAlreadyOpen, noOpenShift, invalidAmount, shiftAlreadyClosed, invalidCount, notWholePesewas };

    explicit TillError(Kind kind);
    // Names whose shift is open; an empty name gives the plain sentence.
    static TillError shiftAlreadyOpen(const QString& cashierName);

    Kind kind() const { return m_kind; }
    bool operator==(const TillError& other) const { return m_kind == other.m_kind && message() == other.message(); }

private:
    TillError(Kind kind, QString message);

    Kind m_kind;
};
