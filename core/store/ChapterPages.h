#pragma once
// Whether a chapter's pages are at hand for the reader: the chapter is fully downloaded, or its page
// list is cached with at least one page. A chapter whose pages are not at hand can't be shown, so
// no reading position is stored for it. Ids that are not decimal numbers name no chapter.
#include <string>

class ChapterPages {
public:
    ChapterPages() = delete;

    static bool areAtHand(const std::string& bookId, const std::string& partId);
};
