#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The rule that no caught error ends silently, read off the sources. A catch block passes when its
// body does at least one of these:
//  1. throws: rethrows, or throws another error;
//  2. writes a line to the log with its layer's logging category: qCWarning, qCCritical or qCInfo
//     (a debug line is switched off in a shop, so it does not count);
//  3. hands the caught error on to what the person sees or to its caller: it reads
//     `<name>.message()` or `<name>.what()`, or passes the caught error whole to a call;
//  4. holds the comment "// Handed on: <where>", for a reviewed block whose error goes on in a
//     form the check cannot see; the words after the colon say where it goes.
// A block is read as a whole: comments, text and character literals do not count as code.
namespace CatchBlocks {

struct Block {
    int line = 0;            // of the word `catch`
    std::string declaration; // between the parentheses: "...", "const StoreError& e"
    std::string code;        // the body, its comments and literals blanked
    std::string comments;    // the body's comments only
};

// Every catch block of one file's text. Throws std::runtime_error when a block cannot be read to
// its end (unbalanced parentheses or braces), so a file the check misreads fails it loudly.
std::vector<Block> blocks(const std::string& text);

// The logging categories of a layer (the first folder under src/; "App" also for app/).
std::vector<std::string> layerCategories(const std::string& layer);

// Why the block ends silently, or nothing when it passes.
std::optional<std::string> problem(const Block& block, const std::vector<std::string>& categories);

struct Report {
    int files = 0;
    int blocks = 0;
    std::vector<std::string> problems; // "src/Services/SalesService.cpp:220: ..."
};

// Every .cpp and .h file under the project's src/ and app/ folders.
Report check(const std::filesystem::path& projectRoot);

} // namespace CatchBlocks
