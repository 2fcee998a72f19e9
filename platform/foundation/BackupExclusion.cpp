#include "platform/foundation/BackupExclusion.h"

#include <algorithm>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/StoredFile.h"

namespace platform {
namespace fs = std::filesystem;
namespace {
std::mutex listMutex;
// The list names a few folders of the home: a list past this bound is not one this class wrote.
constexpr std::size_t kMaxListBytes = 1u << 20;
unsigned cleanedGeneration = ~0u;  // the home folder whose list was last cleaned of leftovers

// The item's path relative to the home folder; empty when it lies outside it.
std::string relativeToHome(const fs::path& path) {
    const fs::path root = HomeFolder::root().lexically_normal();
    const fs::path item = fs::absolute(path).lexically_normal();
    const fs::path rel = item.lexically_relative(root);
    if (rel.empty() || *rel.begin() == "..") return {};
    std::string text = rel.generic_string();
    while (!text.empty() && text.back() == '/') text.pop_back();
    if (text == "." || text.find('\n') != std::string::npos) return {};
    return text;
}

std::vector<std::string> readList() {
    std::vector<std::string> lines;
    // A thing in the list's place that is no list is passed over, named, and kept aside.
    const auto bytes = StoredFile::read(BackupExclusion::listPath(), kMaxListBytes);
    if (!bytes) return lines;
    std::istringstream in(*bytes);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}
}  // namespace

fs::path BackupExclusion::listPath() { return HomeFolder::library() / "Preferences" / ".excluded-from-backup"; }

bool BackupExclusion::setExcluded(const fs::path& path, bool excluded) {
    std::error_code ec;
    if (!fs::exists(path, ec)) return false;
    const std::string rel = relativeToHome(path);
    if (rel.empty()) return false;
    std::lock_guard lock(listMutex);
    if (cleanedGeneration != HomeFolder::generation()) {
        // The first change in a home folder removes what interrupted writes of the list left.
        removeStaleWriteTemporaries(listPath());
        cleanedGeneration = HomeFolder::generation();
    }
    auto lines = readList();
    const bool present = std::find(lines.begin(), lines.end(), rel) != lines.end();
    if (present == excluded) return true;
    if (excluded) {
        lines.push_back(rel);
    } else {
        lines.erase(std::remove(lines.begin(), lines.end(), rel), lines.end());
    }
    std::string bytes;
    for (const auto& line : lines) bytes += line + "\n";
    return StoredFile::write(listPath(), bytes, kMaxListBytes);
}

bool BackupExclusion::isExcluded(const fs::path& path) {
    const std::string rel = relativeToHome(path);
    if (rel.empty()) return false;
    std::lock_guard lock(listMutex);
    if (cleanedGeneration != HomeFolder::generation()) {
        // The first change in a home folder removes what interrupted writes of the list left.
        removeStaleWriteTemporaries(listPath());
        cleanedGeneration = HomeFolder::generation();
    }
    auto lines = readList();
    return std::find(lines.begin(), lines.end(), rel) != lines.end();
}

}  // namespace platform
