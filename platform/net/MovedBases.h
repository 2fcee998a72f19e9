#pragma once
// The embedded server's earlier addresses and the one it holds now. What the home stored names the
// server at the address it had then (page rows, cached lists and replies, covers, picture cache
// keys, sticker pack records); when the server had to take another port, every transfer to an
// earlier address goes to the current one instead, while the stored address stays as it is: it
// keeps naming the same thing (the cache keys made of it, the rows that hold it). Nothing is ever
// sent to a port the server no longer holds. Safe from any thread.
#include <string>
#include <vector>

namespace platform::net {

class MovedBases {
public:
    MovedBases() = delete;

    // The table: every address under one of `earlier` goes to `current` (each "scheme://host:port/",
    // with the final "/"). A base equal to `current`, an empty one or one without the final "/" is
    // passed over. Replaces what the table held.
    static void set(const std::vector<std::string>& earlier, const std::string& current);
    // Nothing is redirected (an outside server: its addresses are its own).
    static void clear();

    // Where a transfer of `url` goes: under the current base when `url` is under an earlier one,
    // else `url` itself.
    static std::string destination(const std::string& url);
    // Whether two stored addresses name the same thing: equal once sent.
    static bool same(const std::string& a, const std::string& b);
    // `url` as the home may have stored it: itself first, then under every other base of the table
    // when it is under one of them (the current one included).
    static std::vector<std::string> aliases(const std::string& url);
};

}  // namespace platform::net
