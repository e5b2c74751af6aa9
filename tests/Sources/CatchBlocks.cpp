/*
 * Finds the catch blocks in a C++ source text and judges whether each one's error goes somewhere.
 * split makes two copies the length of the text, one with comments and literals blanked and one
 * with comments alone, so offsets and line breaks agree across all three. blocks finds the word
 * catch in the blanked copy, matches its brackets and cuts declaration, code and comments at the
 * same offsets. problem tries each way to pass in turn, and check gives each file under src and
 * app its layer's categories and collects a line per failing block or unreadable file.
 */
#include "Sources/CatchBlocks.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace CatchBlocks {
namespace {

bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// A quote inside a number is a digit separator (1'000), not a character literal (u'x').
bool inNumber(const std::string& t, std::size_t quote)
{
    std::size_t start = quote;
    // Walks back over word characters and quotes to the token's start: in 1'000 it reaches '1', a
    // digit, so the quote separates digits; in u'x' it stops at 'u', so a literal opens.
    while (start > 0 && (isWordChar(t[start - 1]) || t[start - 1] == '\''))
        --start;
    return start < quote && std::isdigit(static_cast<unsigned char>(t[start]));
}

// The text twice over, each as long as the text with its line breaks in place: the code with
// comments and literals blanked, and the comments alone.
struct Split {
    std::string code;
    std::string comments;
};

Split split(const std::string& t)
{
    Split s{t, std::string(t.size(), ' ')};
    const std::size_t n = t.size();
    const auto blank = [&](std::size_t from, std::size_t to, bool isComment) {
        for (std::size_t k = from; k < to && k < n; ++k) {
            if (t[k] == '\n') {
                s.comments[k] = '\n';
                continue;
            }
            s.code[k] = ' ';
            if (isComment)
                s.comments[k] = t[k];
        }
    };
    std::size_t i = 0;
    while (i < n) {
        const char c = t[i];
        const char next = i + 1 < n ? t[i + 1] : '\0';
        std::size_t end = i + 1;
        if (c == '/' && next == '/') {
            // A line comment stops before its newline, which stays in the code.
            end = t.find('\n', i);
            if (end == std::string::npos)
                end = n;
            blank(i, end, true);
        } else if (c == '/' && next == '*') {
            end = t.find("*/", i + 2);
            // An unclosed block comment runs to the end of the text.
            end = end == std::string::npos ? n : end + 2;
            blank(i, end, true);
        } else if (c == '"' && i > 0 && t[i - 1] == 'R' && (i < 2 || !isWordChar(t[i - 2]) || std::string("uUL8").find(t[i - 2]) != std::string::npos)) {
            // R"delimiter( ... )delimiter"
            const std::size_t open = t.find('(', i);
            if (open == std::string::npos)
                throw std::runtime_error("a raw string literal does not open");
            // The quote counts as raw after an R standing alone or after u, U, L or 8; the closing
            // is ')', the delimiter and '"', so R"x( ... )x" ends at )x".
            const std::string closing = ")" + t.substr(i + 1, open - i - 1) + "\"";
            end = t.find(closing, open);
            if (end == std::string::npos)
                throw std::runtime_error("a raw string literal does not end");
            end += closing.size();
            blank(i, end, false);
        } else if (c == '"' || (c == '\'' && !inNumber(t, i))) {
            // Stops at the matching quote or the line's end, stepping over the character after a
            // backslash so an escaped quote does not end it.
            while (end < n && t[end] != c && t[end] != '\n') {
                if (t[end] == '\\')
                    ++end;
                ++end;
            }
            // A literal reaching a newline or the end throws rather than blanking the rest of the
            // file.
            if (end >= n || t[end] != c)
                throw std::runtime_error("a literal does not end on its line");
            ++end;
            blank(i, end, false);
        }
        i = end;
    }
    return s;
}

// The position just past the bracket that closes the one at `open`.
std::size_t closing(const std::string& code, std::size_t open, char opens, char closes)
{
    // Counts only the two given brackets in the blanked code; the bracket at open takes depth to
    // 1, and the one that brings it back to 0 closes it.
    int depth = 0;
    for (std::size_t k = open; k < code.size(); ++k) {
        if (code[k] == opens)
            ++depth;
        else if (code[k] == closes && --depth == 0)
            return k + 1;
    }
    throw std::runtime_error(std::string("a '") + opens + "' is never closed");
}

// The caught error's name: the declaration's last word when a type comes before it.
std::optional<std::string> caughtName(const std::string& declaration)
{
    // A word may hold '::' and template brackets, so 'const std::exception& e' gives const,
    // std::exception and e.
    static const std::regex word(R"([A-Za-z_][A-Za-z_0-9:<>]*)");
    std::vector<std::string> words;
    for (auto it = std::sregex_iterator(declaration.begin(), declaration.end(), word); it != std::sregex_iterator(); ++it) {
        const std::string w = it->str();
        if (w != "const" && w != "volatile")
            words.push_back(w);
    }
    std::size_t last = declaration.find_last_not_of(" \t\r\n");
    // Needs a type and a name once const and volatile are gone, and a declaration ending on a word
    // character: 'const StoreError& e' gives e, while 'const StoreError&' and '...' give none.
    if (words.size() < 2 || last == std::string::npos || !isWordChar(declaration[last]))
        return std::nullopt;
    return words.back();
}

std::string joined(const std::vector<std::string>& names)
{
    std::string out;
    for (const std::string& n : names)
        out += (out.empty() ? "" : " or ") + n;
    return out;
}

} // namespace

std::vector<Block> blocks(const std::string& text)
{
    const Split s = split(text);
    std::vector<Block> out;
    std::size_t from = 0;
    // Searching the blanked copy skips catch in comments and literals; from moves past each hit
    // whether it is used or not.
    while ((from = s.code.find("catch", from)) != std::string::npos) {
        const std::size_t at = from;
        from += 5;
        if ((at > 0 && isWordChar(s.code[at - 1])) || (from < s.code.size() && isWordChar(s.code[from])))
            continue;
        const std::size_t open = s.code.find_first_not_of(" \t\r\n", from);
        if (open == std::string::npos || s.code[open] != '(')
            continue;
        const std::size_t afterDeclaration = closing(s.code, open, '(', ')');
        const std::size_t brace = s.code.find_first_not_of(" \t\r\n", afterDeclaration);
        // After its parentheses a handler must open a brace; anything else throws.
        if (brace == std::string::npos || s.code[brace] != '{')
            throw std::runtime_error("a catch is not followed by a block");
        const std::size_t end = closing(s.code, brace, '{', '}');
        Block b;
        b.line = int(std::count(text.begin(), text.begin() + std::ptrdiff_t(at), '\n')) + 1;
        // afterDeclaration is past ')', so the length drops both brackets: '(a)' at 0 gives
        // afterDeclaration 3 and substr(1, 1), which is 'a'; the body is cut the same way.
        b.declaration = s.code.substr(open + 1, afterDeclaration - open - 2);
        b.code = s.code.substr(brace + 1, end - brace - 2);
        b.comments = s.comments.substr(brace + 1, end - brace - 2);
        out.push_back(std::move(b));
    }
    return out;
}

std::vector<std::string> layerCategories(const std::string& layer)
{
    // Each layer logs with the category declared in it; the widget layers share the one declared
    // in Components. Utilities and Models log nothing: a catch there throws or hands its error on.
    static const std::map<std::string, std::vector<std::string>> categories{
        {"Utilities", {}},
        {"Persistence", {"lcStore"}},
        {"Models", {}},
        {"Services", {"lcServices"}},
        {"ViewModels", {"lcViewModels"}},
        {"Components", {"lcUi"}},
        {"Views", {"lcUi"}},
        {"App", {"lcUi"}},
    };
    const auto it = categories.find(layer);
    return it == categories.end() ? std::vector<std::string>{} : it->second;
}

std::optional<std::string> problem(const Block& block, const std::vector<std::string>& categories)
{
    static const std::regex throws(R"(\bthrow\b)");
    // A throw anywhere in the body's code passes it at once.
    if (std::regex_search(block.code, throws))
        return std::nullopt;

    static const std::regex logs(R"(\bqC(Warning|Critical|Info)\s*\(\s*([A-Za-z_][A-Za-z_0-9]*)\s*\))");
    std::string otherCategory;
    for (auto it = std::sregex_iterator(block.code.begin(), block.code.end(), logs); it != std::sregex_iterator(); ++it) {
        const std::string category = (*it)[2].str();
        // A log with one of the layer's categories passes; the last other category found is kept
        // for the message.
        if (std::find(categories.begin(), categories.end(), category) != categories.end())
            return std::nullopt;
        otherCategory = category;
    }

    // Only a named error can be handed on; '...' or an unnamed type goes straight to the marker
    // test.
    if (const auto name = caughtName(block.declaration)) {
        // Silencing the compiler or reading the message into nothing takes the error nowhere:
        // drop those uses before looking for one that hands it on.
        const std::string used = "\\b" + *name + R"(\b(\s*\.\s*(message|what)\s*\(\s*\))?)";
        const std::regex silenced(R"(\bQ_UNUSED\s*\(\s*)" + used + R"(\s*\)|\(\s*void\s*\)\s*)" + used +
                                  R"(|\bstatic_cast\s*<\s*void\s*>\s*\(\s*)" + used + R"(\s*\))");
        // A statement after ';', '{', '}' or the body's start that is the name with calls chained
        // on it, such as 'e.message().trimmed();', reads a value into nothing.
        const std::regex discarded(R"((^|[;{}])\s*)" + used + R"((\s*\.\s*[A-Za-z_][A-Za-z_0-9]*\s*\(\s*\))*\s*;)");
        std::string code = std::regex_replace(block.code, silenced, " ");
        code = std::regex_replace(code, discarded, "$1 ");
        // What is left must read the name through .message( or .what(, or pass it alone between
        // '(' or ',' and ',' or ')': 'report(where, err, 2)' matches, 'e.kind()' does not.
        const std::regex handsOn("\\b" + *name + R"(\s*\.\s*(message|what)\s*\(|[(,]\s*)" + *name + R"(\s*[,)])");
        if (std::regex_search(code, handsOn))
            return std::nullopt;
    }

    static const std::regex marker(R"(//\s*Handed on:\s*\S)");
    // The marker needs something other than whitespace after the colon, so '// Handed on:' alone
    // fails.
    if (std::regex_search(block.comments, marker))
        return std::nullopt;

    std::string why = "catch (" + block.declaration + ") ends silently: it neither throws, ";
    // With no categories the message says so instead of naming ones to log with.
    why += categories.empty() ? std::string("(its layer has no logging category), ") : "logs with " + joined(categories) + ", ";
    why += "hands on the caught error's message nor says \"// Handed on: <where>\"";
    if (!otherCategory.empty())
        why += " (it logs with " + otherCategory + ", another layer's category)";
    return why;
}

Report check(const std::filesystem::path& projectRoot)
{
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    for (const char* folder : {"src", "app"}) {
        const fs::path dir = projectRoot / folder;
        if (!fs::is_directory(dir))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            const std::string extension = entry.path().extension().string();
            if (entry.is_regular_file() && (extension == ".cpp" || extension == ".h"))
                files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());

    Report report;
    for (const fs::path& file : files) {
        const fs::path relative = fs::relative(file, projectRoot);
        auto part = relative.begin();
        const std::string top = part->string();
        // The layer is the folder under src, or App for app: src/Services/X.cpp gives Services.
        const std::string layer = top == "app" ? std::string("App") : (++part)->string();
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        ++report.files;
        try {
            for (const Block& b : blocks(text.str())) {
                ++report.blocks;
                if (const auto why = problem(b, layerCategories(layer)))
                    report.problems.push_back(relative.generic_string() + ":" + std::to_string(b.line) + ": " + *why);
            }
        } catch (const std::runtime_error& e) {
            // An unreadable file becomes one problem line and the walk goes on to the next.
            report.problems.push_back(relative.generic_string() + ": the check cannot read this file: " + e.what());
        }
    }
    return report;
}

} // namespace CatchBlocks
