// Fails when a catch block under src/ or app/ ends silently (the rule: Sources/CatchBlocks.h).
// Usage: silent_catch_check <project folder>

#include "Sources/CatchBlocks.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <project folder>\n", argv[0]);
        return 2;
    }
    const CatchBlocks::Report report = CatchBlocks::check(argv[1]);
    for (const std::string& p : report.problems)
        std::printf("%s\n", p.c_str());
    std::printf("%d catch blocks in %d files; %zu end silently.\n", report.blocks, report.files, report.problems.size());
    // No block at all means the check read the wrong folder, not that all is well.
    if (report.blocks == 0) {
        std::fprintf(stderr, "No catch block found under %s: is it the project folder?\n", argv[1]);
        return 1;
    }
    return report.problems.empty() ? 0 : 1;
}
