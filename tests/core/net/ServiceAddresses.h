#pragma once
// The service addresses a test gives the client in its home's copy of the list: the API at the
// test's own server, and every other service (the key service, the picture upload service, the
// mobile-data probe, the test hosts) on a loopback port that refuses at once, unless `extra` names
// them. The shipped list names outside hosts, which no test looks up.
#include <map>
#include <string>

#include "core/net/NetServiceHosts.h"
#include "tests/support/RefusingPort.h"

namespace nettest {

inline std::map<std::string, std::string> servicesAt(const std::string& apiBase,
                                                     const std::map<std::string, std::string>& extra = {}) {
    auto hosts = NetServiceHosts::everyServiceAt(testsupport::unreachableAddress());
    hosts[NetServiceHosts::kApiBase] = apiBase;
    for (const auto& [key, value] : extra) hosts[key] = value;
    return hosts;
}

}  // namespace nettest
