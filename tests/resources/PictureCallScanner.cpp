/*
 * Finds the places in a source tree where a picture name is handed to the loader, by matching text
 * rather than parsing C++. scanTree reads the sources into memory, gathers the wrapper names from
 * all of them through findWrappers, and only then runs scanText on each file with the complete
 * set. Both passes cut out a call's argument with argumentAt and use wrapperAround to tell whether
 * that argument is just a parameter of the enclosing function. Nothing is shared between calls
 * except constants.
 */
#include "tests/resources/PictureCallScanner.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>

namespace resourcestest {
namespace fs = std::filesystem;

namespace {

// The cast matters because std::isalnum is undefined for negative values, which a plain char can
// hold for non-ASCII bytes.
bool isIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    // Blank input has to leave here, since substr with npos as its start would throw.
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

bool isIdentifier(const std::string& s) {
    return !s.empty() && !std::isdigit(static_cast<unsigned char>(s[0])) && std::all_of(s.begin(), s.end(), isIdentifierChar);
}

// The string literals of a piece of code, and whether anything outside them is a '+'.
struct Literals {
    std::vector<std::string> texts;
    bool concatenated = false;
};

Literals literalsOf(const std::string& code) {
    Literals out;
    for (std::size_t i = 0; i < code.size(); ++i) {
        if (code[i] == '+') out.concatenated = true;
        if (code[i] != '"') continue;
        std::string text;
        for (++i; i < code.size() && code[i] != '"'; ++i) {
            // An escape is copied as written, backslash included, so an escaped quote does not end
            // the literal.
            if (code[i] == '\\' && i + 1 < code.size()) text += code[i++];
            text += code[i];
        }
        out.texts.push_back(text);
    }
    return out;
}

// The text between the parenthesis at `open` and its partner (string literals skipped), or nothing
// when it does not close.
bool argumentAt(const std::string& text, std::size_t open, std::string& argument) {
    // The parenthesis at `open` itself raises the depth to 1, so for "(a(b))" it runs 1, 2, 1, 0
    // and the argument is "a(b)".
    int depth = 0;
    bool inString = false;
    for (std::size_t i = open; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '(') ++depth;
        else if (c == ')' && --depth == 0) {
            argument = text.substr(open + 1, i - open - 1);
            return true;
        }
    }
    return false;
}

int lineOf(const std::string& text, std::size_t pos) {
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(pos), '\n'));
}

// A function header ending at the brace at `brace`: "name(parameters) {" or "name(parameters) const {",
// with no parenthesis inside the parameters.
bool headerBefore(const std::string& text, std::size_t brace, std::string& name, std::string& parameters) {
    std::size_t i = brace;
    auto skipSpace = [&] {
        while (i > 0 && std::isspace(static_cast<unsigned char>(text[i - 1]))) --i;
    };
    skipSpace();
    if (i >= 5 && text.compare(i - 5, 5, "const") == 0) {
        i -= 5;
        skipSpace();
    }
    if (i == 0 || text[i - 1] != ')') return false;
    const std::size_t close = i - 1;
    // Searches for either kind of parenthesis: if the nearest one before the closing one is
    // another ')', as in "run(int (*f)())", the parameters are nested and the header is rejected.
    const std::size_t open = text.find_last_of("()", close - 1);
    if (open == std::string::npos || text[open] != '(') return false;
    i = open;
    skipSpace();
    const std::size_t end = i;
    while (i > 0 && isIdentifierChar(text[i - 1])) --i;
    // No identifier before the parenthesis, as with a lambda's "](", means this is not a named
    // function.
    if (i == end) return false;
    name = text.substr(i, end - i);
    parameters = text.substr(open + 1, close - open - 1);
    return true;
}

// The function a position lies in: the last function header after the last top-level closing brace
// before it. Answers the function's name when one of its parameters is `const std::string& parameter`.
std::string wrapperAround(const std::string& text, std::size_t pos, const std::string& parameter) {
    // Only a closing brace in the first column counts as top-level; indented ones end inner blocks
    // or methods.
    const std::size_t end = text.rfind("\n}", pos);
    const std::size_t from = end == std::string::npos ? 0 : end;
    // "if (x) {" has the same shape as a function header, so these names must not replace the
    // enclosing function's.
    static const std::vector<std::string> keywords = {"if", "for", "while", "switch", "catch"};
    std::string name, parameters;
    for (std::size_t brace = text.find('{', from); brace != std::string::npos && brace < pos;
         brace = text.find('{', brace + 1)) {
        std::string n, p;
        if (!headerBefore(text, brace, n, p) || std::find(keywords.begin(), keywords.end(), n) != keywords.end())
            continue;
        name = n;
        parameters = p;
    }
    std::string compact;
    // Dropping all whitespace lets one search match the parameter however its declaration is
    // spaced or wrapped.
    std::copy_if(parameters.begin(), parameters.end(), std::back_inserter(compact),
                 [](char c) { return !std::isspace(static_cast<unsigned char>(c)); });
    const std::string wanted = "conststd::string&" + parameter;
    for (std::size_t at = compact.find(wanted); at != std::string::npos; at = compact.find(wanted, at + 1)) {
        const std::size_t after = at + wanted.size();
        // The name must end here: looking for "name" must not accept "const std::string&
        // nameSuffix".
        if (after == compact.size() || !isIdentifierChar(compact[after])) return name;
    }
    return {};
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Judges by the first path component only, so "tests" is left out at the root but "src/tests" is
// still scanned.
bool skipped(const fs::path& relative) {
    const std::string top = relative.begin()->string();
    return top == "tests" || top.rfind("build", 0) == 0 || top.rfind(".", 0) == 0;
}

constexpr const char* kLoaderCall = "Image::named(";

}  // namespace

std::set<std::string> findWrappers(const std::string& text) {
    std::set<std::string> out;
    for (std::size_t at = text.find(kLoaderCall); at != std::string::npos; at = text.find(kLoaderCall, at + 1)) {
        std::string argument;
        if (!argumentAt(text, text.find('(', at), argument)) continue;
        const std::string parameter = trimmed(argument);
        if (!isIdentifier(parameter)) continue;
        const std::string name = wrapperAround(text, at, parameter);
        // The loader's own name is kept out, otherwise "named(" would also match inside
        // "Image::named(" and list each such call twice.
        if (!name.empty() && name != "named") out.insert(name);
    }
    return out;
}

std::vector<PictureCall> scanText(const std::string& text, const std::string& file,
                                  const std::set<std::string>& wrappers) {
    // Where each loader function is called: "Image::named(" and every wrapper's name followed by "(".
    std::map<std::size_t, std::string> starts;
    for (std::size_t at = text.find(kLoaderCall); at != std::string::npos; at = text.find(kLoaderCall, at + 1))
        starts[at] = "named";
    for (const auto& wrapper : wrappers) {
        const std::string needle = wrapper + "(";
        // The preceding character is checked so that a wrapper "image" is not found inside
        // "templateImage("; a qualified call such as "Icons::image(" still matches.
        for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
            if (at == 0 || !isIdentifierChar(text[at - 1])) starts[at] = wrapper;
    }
    std::vector<PictureCall> out;
    // The map is ordered by position, so calls come out in source order.
    for (const auto& [at, function] : starts) {
        const std::size_t open = text.find('(', at);
        std::string argument;
        if (!argumentAt(text, open, argument)) continue;
        const std::string bare = trimmed(argument);
        // Declarations and definitions name their parameters, not pictures.
        if (bare.rfind("const ", 0) == 0) continue;
        // A wrapper's own call passes its parameter on: its callers are listed instead.
        if (function == "named" && isIdentifier(bare) && !wrapperAround(text, at, bare).empty()) continue;
        PictureCall found{file, lineOf(text, open), function, argument, {}};
        const Literals literals = literalsOf(argument);
        // With a '+' the literals are only fragments: "tip_bar" + suffix leaves the list empty and
        // the call counts as computed, while a ?: between two literals yields both names.
        if (!literals.concatenated) found.literals = literals.texts;
        out.push_back(std::move(found));
    }
    return out;
}

std::vector<PictureCall> scanTree(const fs::path& root) {
    // Keyed by relative path, so the result's order does not depend on how the directory is
    // iterated.
    std::map<std::string, std::string> texts;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path relative = fs::relative(it->path(), root);
        if (it->is_directory()) {
            // Stops the iterator from descending into the folder.
            if (skipped(relative)) it.disable_recursion_pending();
            continue;
        }
        const std::string ext = it->path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        texts[relative.generic_string()] = readFile(it->path());
    }
    std::set<std::string> wrappers;
    // Must finish before any scanText, because a wrapper defined in one file may be called from
    // another that sorts earlier.
    for (const auto& [file, text] : texts) wrappers.merge(findWrappers(text));
    std::vector<PictureCall> out;
    for (const auto& [file, text] : texts) {
        auto calls = scanText(text, file, wrappers);
        out.insert(out.end(), calls.begin(), calls.end());
    }
    return out;
}

}  // namespace resourcestest
