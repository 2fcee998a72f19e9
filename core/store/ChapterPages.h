#pragma once
// Whether a chapter's pages are at hand for the reader: the chapter is fully downloaded, or its page
// list is cached with at least one page. A chapter whose pages are not at hand can't be shown, so
// no reading position is stored for it. Ids that are not decimal numbers name no chapter.
#include <optional>
#include <string>

class ChapterPages {
public:
    ChapterPages() = delete;

    static bool areAtHand(const std::string& bookId, const std::string& partId);
    // The chapter's page count as the reader shows it when its pages are at hand: a finished
    // download counts its page rows (at least 1), any other chapter the entries of its cached page
    // list; nothing when they are not at hand.
    static std::optional<long long> countAtHand(const std::string& bookId, const std::string& partId);
};
