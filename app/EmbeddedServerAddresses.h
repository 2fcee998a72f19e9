#pragma once
// Every address the embedded server held in this home, as the settings keep it
// ("EmbeddedServerBases": a list of "http://127.0.0.1:PORT/"), so that what the home stored under
// any of them still reaches the server wherever it is now (platform::net::MovedBases). The list
// outlives the port file and the service addresses, which each start rewrites; it takes the place
// of the single address earlier versions kept ("EmbeddedServerBase").
#include <cstddef>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

class EmbeddedServerAddresses {
public:
    EmbeddedServerAddresses() = delete;

    static constexpr const char* kKey = "EmbeddedServerBases";
    // The single address an earlier version kept: read, and removed with the list's first write.
    static constexpr const char* kEarlierKey = "EmbeddedServerBase";
    // The most addresses kept: the latest ones (a server moves once per start at most).
    static constexpr std::size_t kMaxBases = 1024;

    // Whether `base` is an address the embedded server can hold: "http://127.0.0.1:PORT/", PORT
    // 1 to 65535 in decimal without leading zeros.
    static bool isBase(const std::string& base);
    // The addresses in a settings dictionary (both keys), oldest first, each once; what is not an
    // address of the server (another type, another host, a damaged entry) is passed over, and past
    // kMaxBases only the latest are kept.
    static std::vector<std::string> fromSettings(const platform::Value& settings);
    // The addresses the settings store holds now.
    static std::vector<std::string> stored();
    // `bases` with `current` last (once), written as the list in the settings, the earlier single
    // address removed in the same write. False when the settings can't be written (they keep what
    // they held); nothing is written when the list is stored as it is already.
    [[nodiscard]] static bool store(std::vector<std::string> bases, const std::string& current);
};
