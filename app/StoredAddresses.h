#pragma once
// Addresses the application stored that name the API server: when the embedded server had to move
// to another port, they are made to name it where it is now, so that what was fetched from it is
// still recognised (a downloaded sticker pack is known by its icon's address).
#include <string>
#include <vector>

class StoredAddresses {
public:
    StoredAddresses() = delete;

    // Every downloaded sticker pack's record whose icon address starts with one of `fromBases`
    // names it under `toBase` instead (all "http://host:port/"). The records are read here, at
    // start, even when there is nothing to move: what does not read in them is said now. Main
    // thread, once the home folder is set.
    static void move(const std::vector<std::string>& fromBases, const std::string& toBase);
};
