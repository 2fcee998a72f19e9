#pragma once
// The chapters of one comic's cached chapter list, read from the object cache once and kept in
// memory for the comic last read or cached: a comic opened again, or just after its detail page
// cached the list, has its chapters without the stored list being read and parsed whole again.
// The kept list is dropped when its entry changes or the cache is cleared (the object cache's
// change listener) and when the home folder changes.
#include <memory>
#include <string>
#include <vector>

#include "core/store/BookPart.h"
#include "platform/foundation/Value.h"

class CachedChapterList {
public:
    long long sizeType = 0;  // the list's "sizetype", 0 without one
    std::vector<BookPart> parts;

    // The chapters of the comic's cached chapter list, or null when the comic has no list (nothing
    // cached, or a cached value that is no dictionary).
    static std::shared_ptr<const CachedChapterList> forBook(const std::string& bookId);
    // Keeps the chapters of `info`, which has just been cached as the comic's chapter list.
    static void keep(const std::string& bookId, const platform::Value& info);

    // The chapters of a chapter-list dictionary; null when `info` is no dictionary.
    static std::shared_ptr<const CachedChapterList> fromInfo(const platform::Value& info);
};
