#pragma once
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace resourcestest {

// One place in the sources that hands a picture name to the loader: `Image::named(...)` or a call
// of a function that passes its text parameter on to it (a wrapper such as `templateImage(name)`).
struct PictureCall {
    std::string file;  // relative to the scanned root
    int line = 0;
    std::string function;  // "named" or the wrapper's name
    std::string argument;  // the argument text as written
    // The names written out as literals; empty when the name is computed (from an identifier, a
    // call or a concatenation).
    std::vector<std::string> literals;
    bool computed() const { return literals.empty(); }
};

// The wrappers defined in `text`: functions with a `const std::string&` parameter that they pass
// to `Image::named` as it is.
std::set<std::string> findWrappers(const std::string& text);

// The picture calls in one file's text, given every wrapper known in the tree. A wrapper's own call
// of `Image::named` with its parameter is not listed: its callers are.
std::vector<PictureCall> scanText(const std::string& text, const std::string& file,
                                  const std::set<std::string>& wrappers);

// Every picture call in the .cpp and .h files under `root`, outside tests/ and build folders.
std::vector<PictureCall> scanTree(const std::filesystem::path& root);

}  // namespace resourcestest
