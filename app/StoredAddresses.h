#pragma once
// Addresses the application stored that name the API server: when the embedded server had to move
// to another port, they are made to name it where it is now, so that what was fetched from it is
// still recognised (a downloaded sticker pack is known by its icon's address).
#include <string>

class StoredAddresses {
public:
    StoredAddresses() = delete;

    // Every downloaded sticker pack's record whose icon address starts with `fromBase` names it
    // under `toBase` instead (both "http://host:port/"). Main thread, once the home folder is set.
    static void move(const std::string& fromBase, const std::string& toBase);
};
