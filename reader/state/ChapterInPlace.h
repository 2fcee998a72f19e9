#pragma once
// The chapter a reading goes on with when the chapter it was on is no longer offered (withdrawn
// from its station's list, or its station gone from the comic), among the chapters that are.
#include <memory>
#include <vector>

#include "core/store/BookPart.h"

class ChapterInPlace {
public:
    // The listed chapter of the same number (listed again under another id, or at another station
    // of the comic), else the nearest by number, so that the reading goes on where it was in the
    // story; between two as near, the older, a chapter read again rather than one passed over
    // unread. For a chapter without a number, the comic's first, where a reading with no known place
    // starts (as 开始阅读 does). Nothing when nothing is listed.
    static std::shared_ptr<BookPart> of(const BookPart& gone, const std::vector<std::shared_ptr<BookPart>>& listed);
    // The page it opens at: the page read in `gone` for the chapter of the same number, else the first.
    static long long pageOf(const BookPart& chapter, const BookPart& gone, long long pageRead);
};
