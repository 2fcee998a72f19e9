#pragma once
// What one reading shows: the station book, its chapter list (newest chapter first), the chapter
// and page being read. The reading-state manager owns the one record for the life of the process;
// the reader entry fills it before each reading. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/store/BookPart.h"

class CurrentBookInfo {
public:
    // True when no chapter of the list needs a page-list request (each one is downloaded or has
    // its page list cached); worked out when the list is loaded.
    bool pureLocalReader = false;
    // The chapters of the station book, newest first. The reading screen and the manager share the
    // chapter objects, so a page count the screen stores is seen everywhere.
    std::vector<std::shared_ptr<BookPart>> bookPartList;
    long long sumTotalPages = 0;
    long long bigBookId = 0;
    std::optional<std::string> currentBookId;    // the station book's id (decimal text)
    std::optional<std::string> currentBookName;  // the comic's name, for sharing
    std::optional<std::string> bookPartId;       // part_id of the chapter being read
    std::shared_ptr<BookPart> currentBookPart;
    long long currentPageNumber = 0;             // 1-based, in the chapter's own order

    bool isPureLocalReader() const { return pureLocalReader; }

    // Empties the list, the chapter, the book id and name and the page; the comic id, the chapter
    // id, the page sum and the local flag keep their values.
    void clearBookInfo();
};
