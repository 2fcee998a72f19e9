#pragma once
// The embedded server's address as an earlier version of the program reads it from the settings.
// That version keeps the address its server had at its last start under "EmbeddedServerBase"; at
// its next start it takes the downloaded sticker packs' records named under that address (or the
// port file's, or its service addresses') to where its server is then, and shows a pack as
// downloaded only when its record names the server's address exactly. This version resolves every
// loopback address at use (platform::net::LoopbackRoute) and reads none of this; it keeps the key
// as that version leaves it, so that going back to it loses nothing. A list of addresses a
// build before this one kept beside it ("EmbeddedServerBases") is removed in the same write: nothing
// reads it.
#include <string>

#include "platform/foundation/Value.h"

class EmbeddedServerAddresses {
public:
    EmbeddedServerAddresses() = delete;

    static constexpr const char* kEarlierKey = "EmbeddedServerBase";
    static constexpr const char* kListKey = "EmbeddedServerBases";

    // The address the earlier version's key holds in a settings dictionary, when it is one the
    // embedded server can hold ("http://127.0.0.1:PORT/", PORT 1 to 65535 in decimal without
    // leading zeros); else the empty text.
    static std::string earlierBase(const platform::Value& settings);
    // The one the settings store holds now.
    static std::string stored();
    // The key set to `current`, the list removed, in one write. False when the settings can't be
    // written (they keep what they held); nothing is written when they hold that already.
    [[nodiscard]] static bool store(const std::string& current);
};
