#pragma once
// The embedded server's addresses as the earlier versions of the program read them from the
// settings, kept in their forms by this version's start, their one writer. This version reads
// neither to reach the server: it resolves every address on this device at use
// (platform::net::LoopbackRoute).
// - "EmbeddedServerBases", read by the previous version: every address the server held in this
//   home ("http://127.0.0.1:PORT/"), oldest first, at most kMaxBases (the latest). That version
//   sends any address under one of them to its server's port, and learns no port the list does not
//   name beyond its port file's and its last service address; so every start appends the server's
//   address, and the one it left when it had to move, as that version's own start does.
// - "EmbeddedServerBase", read by the version before it: the server's address at the last start.
//   That version takes the downloaded sticker packs' records named under it (or the port file's,
//   or its service addresses') to where its server is then, and shows a pack as downloaded only
//   when its record names the server's address exactly.
// Going back to either version after this one opened the home loses nothing and sends nothing to
// a port the server left.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

class EmbeddedServerAddresses {
public:
    EmbeddedServerAddresses() = delete;

    static constexpr const char* kListKey = "EmbeddedServerBases";
    static constexpr const char* kEarlierKey = "EmbeddedServerBase";
    // The most addresses the list keeps: the latest ones (a server moves once per start at most).
    static constexpr std::size_t kMaxBases = 1024;

    // Whether `base` is an address the embedded server can hold: "http://127.0.0.1:PORT/", PORT
    // 1 to 65535 in decimal without leading zeros.
    static bool isBase(const std::string& base);
    // The addresses in a settings dictionary as the previous version reads them: the single one
    // first, then the list's (oldest first; one named by both takes its place in the list), each
    // once; what is not an address of the server (another type, another host, a damaged entry) is
    // passed over, and past kMaxBases only the latest are kept.
    static std::vector<std::string> fromSettings(const platform::Value& settings);
    // The addresses the settings store holds now.
    static std::vector<std::string> stored();
    // The list made of what the settings hold (fromSettings), `held` (addresses the server held
    // before this start) and `current` last, each once, the latest kMaxBases kept; and the single
    // address set to `current`. One write; false when the settings can't be written (they keep what
    // they held). Nothing is written when they hold that already.
    [[nodiscard]] static bool store(const std::vector<std::string>& held, const std::string& current);
};
