#pragma once
// Whether the guard against name look-ups is loaded into the test processes: a library named in
// LD_PRELOAD that answers getaddrinfo itself, refusing every look-up of a name and answering only
// the names the environment variable COMIC_TEST_HOSTS lists ("name=address" pairs, space separated)
// with no look-up. A program given a name of this device runs only with it; without it the name
// would be looked up for real, leaving the machine.
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace testsupport {

// The COMIC_TEST_HOSTS setting for a child that answers `name` with `address`.
inline std::string testHostsSetting(const std::string& name, const std::string& address) {
    return "COMIC_TEST_HOSTS=" + name + "=" + address;
}

inline bool nameLookUpsGuarded() {
    const char* preload = std::getenv("LD_PRELOAD");
    if (!preload) return false;
    const std::string list(preload);
    for (std::size_t at = 0; at < list.size();) {
        const std::size_t end = std::min(list.find_first_of(": ", at), list.size());
        const std::string path = list.substr(at, end - at);
        at = end + 1;
        if (path.empty()) continue;
        void* handle = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
        if (!handle) continue;
        // The library's own getaddrinfo, not one of a library it depends on.
        void* symbol = ::dlsym(handle, "getaddrinfo");
        Dl_info info{};
        char own[PATH_MAX];
        char found[PATH_MAX];
        const bool itsOwn = symbol && ::dladdr(symbol, &info) != 0 && info.dli_fname &&
                            ::realpath(path.c_str(), own) && ::realpath(info.dli_fname, found) &&
                            std::string(own) == found;
        // A sanitizer's runtime answers getaddrinfo too, passing the look-up on.
        const std::string file = path.substr(path.rfind('/') + 1);
        const bool sanitizer = file.starts_with("libasan") || file.starts_with("libubsan") || file.starts_with("liblsan") ||
                               file.starts_with("libtsan");
        ::dlclose(handle);
        if (itsOwn && !sanitizer) return true;
    }
    return false;
}

}  // namespace testsupport
