#pragma once
// What the previous version of the program (the build that kept the list "EmbeddedServerBases")
// reads of the embedded server's addresses at its start, and where it then sends a stored address,
// as its own code did it (app/EmbeddedServerAddresses, app/ApiConnection, platform/net/MovedBases
// of that build):
// - the addresses the server held: the settings' "EmbeddedServerBase" first, then the list, oldest
//   first (one named by both takes its place in the list), each "http://127.0.0.1:PORT/" with PORT
//   1 to 65535 in decimal without leading zeros, anything else passed over, the latest 1024 kept;
//   then the key service's address of the service addresses file when the key installed for it is
//   the embedded server's, then the port file's address when its server can't take that port again;
// - its server on the port file's port, or on another when that one is taken;
// - every address under one of the held addresses (a plain prefix) sent under the server's address
//   instead; any other address sent as it is (another spelling of this device included).
#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/PropertyList.h"
#include "platform/foundation/StoredFile.h"
#include "platform/foundation/Value.h"

namespace testsupport {

inline bool previousVersionBase(const std::string& base) {
    constexpr std::string_view prefix = "http://127.0.0.1:";
    if (!base.starts_with(prefix) || base.size() < prefix.size() + 2 || base.back() != '/') return false;
    const std::string_view digits = std::string_view(base).substr(prefix.size(), base.size() - prefix.size() - 1);
    if (digits.empty() || digits.size() > 5 || digits.front() == '0' ||
        digits.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    const long port = std::stol(std::string(digits));
    return port >= 1 && port <= 65535;
}

// The held addresses the previous version reads from a settings dictionary.
inline std::vector<std::string> previousVersionBases(const platform::Value& settings) {
    std::vector<std::string> bases;
    if (!settings.is_object()) return bases;
    if (auto single = settings.find("EmbeddedServerBase");
        single != settings.end() && single->is_string() && previousVersionBase(single->get<std::string>()))
        bases.push_back(single->get<std::string>());
    if (auto list = settings.find("EmbeddedServerBases"); list != settings.end() && list->is_array()) {
        for (const auto& entry : *list) {
            if (!entry.is_string() || !previousVersionBase(entry.get<std::string>())) continue;
            std::erase(bases, entry.get<std::string>());
            bases.push_back(entry.get<std::string>());
        }
    }
    constexpr std::size_t kMaxBases = 1024;
    if (bases.size() > kMaxBases) bases.erase(bases.begin(), bases.end() - static_cast<std::ptrdiff_t>(kMaxBases));
    return bases;
}

struct PreviousVersionStart {
    std::vector<std::string> held;  // what it sends to its server, besides the server's own address
    std::string server;             // its server's address

    // Where it sends a stored address.
    std::string destination(const std::string& url) const {
        for (const auto& base : held)
            if (base != server && url.starts_with(base)) return server + url.substr(base.size());
        return url;
    }
};

// The previous version starting on `home`, its server on `serverPort` (the port file's when it is
// free, as it takes it).
inline PreviousVersionStart previousVersionStart(const std::filesystem::path& home, int serverPort) {
    auto text = [](const std::filesystem::path& file) {
        std::string bytes;
        platform::readFile(file, bytes);
        return bytes;
    };
    PreviousVersionStart start;
    start.server = "http://127.0.0.1:" + std::to_string(serverPort) + "/";
    const auto settings = platform::PropertyList::parse(text(home / "Library" / "Preferences" / "UserDefaults.plist"));
    start.held = previousVersionBases(settings.value_or(platform::Value::object()));
    auto addOnce = [&start](const std::string& base) {
        if (previousVersionBase(base) && std::find(start.held.begin(), start.held.end(), base) == start.held.end())
            start.held.push_back(base);
    };
    const auto services = platform::PropertyList::parse(text(home / "Resources" / "ServiceHosts.plist"));
    const std::string installed = text(home / "Resources" / "public_key2.pem");
    if (services && services->is_object() && !installed.empty() &&
        installed == text(home / "EmbeddedServer" / "public_key2.pem"))
        if (auto key = services->find("keyServiceBase"); key != services->end() && key->is_string())
            addOnce(key->get<std::string>());
    const std::string port = text(home / "EmbeddedServer" / "port");
    if (!port.empty() && port.find_first_not_of("0123456789") == std::string::npos && std::stol(port) != serverPort)
        addOnce("http://127.0.0.1:" + port + "/");
    return start;
}

}  // namespace testsupport
