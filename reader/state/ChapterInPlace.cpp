/*
 * Picks a replacement for a withdrawn chapter by comparing chapter numbers in one pass, and tells
 * which page to open it at. Null entries are dropped first, so the comparisons can dereference
 * freely, and neither function keeps state.
 */
#include "reader/state/ChapterInPlace.h"

#include <algorithm>

std::shared_ptr<BookPart> ChapterInPlace::of(const BookPart& gone, const std::vector<std::shared_ptr<BookPart>>& listed) {
    std::vector<std::shared_ptr<BookPart>> chapters;
    for (const auto& chapter : listed)
        if (chapter) chapters.push_back(chapter);
    if (chapters.empty()) return nullptr;
    if (gone.partnumber < 1)
        return *std::min_element(chapters.begin(), chapters.end(),
                                 [](const auto& a, const auto& b) { return a->partnumber < b->partnumber; });
    std::shared_ptr<BookPart> nearest;
    long long best = 0;
    for (const auto& chapter : chapters) {
        const long long distance = chapter->partnumber > gone.partnumber ? chapter->partnumber - gone.partnumber
                                                                         : gone.partnumber - chapter->partnumber;
        // With 7 gone and 8 and 6 listed, both are 1 away and 6 wins in either order; an equal
        // number has distance 0.
        if (!nearest || distance < best || (distance == best && chapter->partnumber < nearest->partnumber)) {
            nearest = chapter;
            best = distance;
        }
    }
    return nearest;
}

long long ChapterInPlace::pageOf(const BookPart& chapter, const BookPart& gone, long long pageRead) {
    return chapter.partnumber == gone.partnumber ? pageRead : 1;
}
