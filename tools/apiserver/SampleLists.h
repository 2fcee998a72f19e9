#pragma once
// The comic lists the stand-in server recommends, generated over the sample comics: rankings
// (kind 1), specials (kind 2) and book lists (kind 3). Each has a card (name, cover, description,
// position within its kind), its comics in list order, and the content blocks its page shows (a
// picture, a paragraph and an advertisement target each). Pictures are relative paths with the
// sizes the server generates them at.
//
// The ids are fixed: specials 1 to 5 (the ids the advertisement groups name), rankings 11 to 16,
// book lists 21 to 28. In a catalogue of 160 comics, special kLongSpecialId and ranking
// kLongRankingId hold kLongListComics comics; book lists hold at most kMaxBookListComics, and book
// list kFullBookListId holds exactly that many.
#include <string>
#include <vector>

namespace apiserver {

struct SampleComic;

struct SamplePicture {
    std::string path;
    int width = 0;
    int height = 0;
};

// One content block of a list's page.
struct SampleContentBlock {
    std::string title;
    std::string description;
    SamplePicture picture;
    int targetmethod = 0;  // advertisement target code: 4 a comic, 9 a special or book list, 3 a comic list
    std::string targetargument;
};

struct SampleComicList {
    long long specialid = 0;
    int retype = 0;  // 1 ranking, 2 special, 3 book list
    std::string name;
    std::string description;
    SamplePicture cover;
    long long position = 0;  // 1-based within its kind
    std::vector<long long> comicIds;
    std::vector<SampleContentBlock> blocks;  // specials two or three, rankings and book lists one header
};

class SampleLists {
public:
    static constexpr int kRankingKind = 1;
    static constexpr int kSpecialKind = 2;
    static constexpr int kBookListKind = 3;

    static constexpr long long kFirstSpecialId = 1;
    static constexpr long long kLastSpecialId = 5;
    static constexpr long long kFirstRankingId = 11;
    static constexpr long long kLastRankingId = 16;
    static constexpr long long kFirstBookListId = 21;
    static constexpr long long kLastBookListId = 28;

    static constexpr long long kLongSpecialId = 1;   // the comics whose titles hold the paging word
    static constexpr long long kLongRankingId = 11;  // the most popular comics
    static constexpr int kLongListComics = 65;
    static constexpr int kMaxBookListComics = 30;
    static constexpr long long kFullBookListId = 21;
    // The special and the book list of the comics with odd names and of the "@@" author.
    static constexpr long long kOddNamesSpecialId = 4;
    static constexpr long long kOddNamesBookListId = 27;

    // The size of the first content block of every special, as the pictures are generated.
    static constexpr int kFirstBlockWidth = 700;
    static constexpr int kFirstBlockHeight = 350;

    SampleLists() = default;
    explicit SampleLists(const std::vector<SampleComic>& comics);

    const std::vector<SampleComicList>& all() const { return lists_; }
    // The lists of one kind, in position order (an unknown kind has none).
    std::vector<const SampleComicList*> ofKind(int retype) const;
    // The list with the id, or null.
    const SampleComicList* find(long long specialid) const;

private:
    std::vector<SampleComicList> lists_;
};

}  // namespace apiserver
