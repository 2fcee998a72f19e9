/*
 * Rewrites addresses under a server's earlier bases to its current one, using one process-wide
 * table behind a mutex. set replaces the table; the lookups find the base an address starts with
 * and swap that prefix. While the table is empty, addresses come back unchanged.
 */
#include "platform/net/MovedBases.h"

#include <algorithm>
#include <mutex>

namespace platform::net {
namespace {

struct Table {
    std::mutex mutex;
    std::vector<std::string> earlier;
    std::string current;
};

Table& table() {
    static Table t;
    return t;
}

// The base of the table that `url` is under, or null. Caller holds the mutex.
const std::string* baseOf(const Table& t, const std::string& url) {
    // The final slash that set demands keeps a base on port 80 from matching an address on port
    // 8080.
    if (!t.current.empty() && url.starts_with(t.current)) return &t.current;
    for (const auto& base : t.earlier)
        if (url.starts_with(base)) return &base;
    return nullptr;
}

}  // namespace

void MovedBases::set(const std::vector<std::string>& earlier, const std::string& current) {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    t.earlier.clear();
    t.current.clear();
    // The table is already empty here, so an unusable current base turns redirection off; clear
    // relies on this.
    if (current.empty() || current.back() != '/') return;
    t.current = current;
    for (const auto& base : earlier) {
        if (base.empty() || base.back() != '/' || base == current) continue;
        if (std::find(t.earlier.begin(), t.earlier.end(), base) == t.earlier.end()) t.earlier.push_back(base);
    }
}

void MovedBases::clear() { set({}, {}); }

std::string MovedBases::destination(const std::string& url) {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    const std::string* base = baseOf(t, url);
    if (!base || base == &t.current) return url;
    return t.current + url.substr(base->size());
}

bool MovedBases::same(const std::string& a, const std::string& b) { return a == b || destination(a) == destination(b); }

// With earlier bases A and B and current base C, an address under B gives the B, C and A forms in
// that order, each with the same rest.
std::vector<std::string> MovedBases::aliases(const std::string& url) {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    std::vector<std::string> all{url};
    const std::string* base = baseOf(t, url);
    if (!base) return all;
    const std::string rest = url.substr(base->size());
    if (base != &t.current) all.push_back(t.current + rest);
    for (const auto& other : t.earlier)
        if (&other != base) all.push_back(other + rest);
    return all;
}

}  // namespace platform::net
