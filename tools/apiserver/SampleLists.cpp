/*
 * Builds the recommended comic lists from a catalogue's comics in two passes at construction. The
 * first runs a fixed table of plans, each pairing an ordering of the comics with a filter and a
 * limit, and stores the resulting ids with a card. The second adds the content blocks, which can
 * name other lists and so need the first pass complete. The finished lists hold ids and text
 * rather than pointers to comics, so they don't depend on the vector they were built from. Lookups
 * afterwards hand out pointers into the stored lists.
 */
#include "tools/apiserver/SampleLists.h"

#include <algorithm>
#include <functional>

#include "tools/apiserver/SampleCatalogue.h"

namespace apiserver {
namespace {

using Filter = std::function<bool(const SampleComic&)>;

// The ids of the comics that pass the filter, in the given order, at most `limit`.
std::vector<long long> pick(const std::vector<const SampleComic*>& order, const Filter& filter, std::size_t limit) {
    // The order is kept and the filter only skips, so the result is shorter than the limit when
    // too few comics pass, and empty when none do.
    std::vector<long long> ids;
    for (const SampleComic* comic : order) {
        // Tested before adding, so a limit of 0 gives an empty list.
        if (ids.size() >= limit) break;
        if (filter(*comic)) ids.push_back(comic->bigbookid);
    }
    return ids;
}

Filter keywordIs(const std::string& keyword) {
    // The keyword is captured by value because the filter is stored in a plan and runs after the
    // argument is gone.
    return [keyword](const SampleComic& c) { return c.keyword == keyword; };
}

// With this filter a list is decided by its order and limit alone.
bool any(const SampleComic&) { return true; }

std::string picturePath(long long specialid, const std::string& name) {
    return "images/special/" + std::to_string(specialid) + "/" + name + ".png";
}

// The one block a ranking or book list page shows as its header picture.
SampleContentBlock headerBlock(const SampleComicList& list) {
    SampleContentBlock block;
    block.title = list.name;
    block.description = list.description;
    block.picture = {picturePath(list.specialid, "header"), 720, 380};
    block.targetmethod = 4;
    // An empty list has no first comic, and front() on it would be undefined, so the argument
    // stays empty.
    block.targetargument = list.comicIds.empty() ? "" : std::to_string(list.comicIds.front());
    return block;
}

}  // namespace

SampleLists::SampleLists(const std::vector<SampleComic>& comics) {
    // Pointers into the caller's vector, used only during construction. Nothing sorts byId here:
    // it is in id order only if the comics arrive that way.
    std::vector<const SampleComic*> byId, byPopularity;
    for (const auto& comic : comics) byId.push_back(&comic);
    byPopularity = byId;
    // A stable sort keeps comics of equal popularity in their incoming order, so the same
    // catalogue gives the same lists.
    std::stable_sort(byPopularity.begin(), byPopularity.end(),
                     [](const SampleComic* a, const SampleComic* b) { return a->bigbookview > b->bigbookview; });
    std::vector<const SampleComic*> newestFirst(byId.rbegin(), byId.rend());
    std::vector<const SampleComic*> leastPopularFirst(byPopularity.rbegin(), byPopularity.rend());
    const auto finished = [](const SampleComic& c) { return c.progresstype == 1; };
    // By the catalogue's constants this matches 3 titles and 25 comics of one author, 28 in all:
    // special 4 cuts them at 12, while book list 27, with a limit of 30, holds them all.
    const auto oddNames = [](const SampleComic& c) {
        return c.bigbookid == SampleCatalogue::kAmpersandComicId || c.bigbookid == SampleCatalogue::kPlusPlusComicId ||
               c.bigbookid == SampleCatalogue::kApostropheComicId || c.author == SampleCatalogue::kAtAtAuthor;
    };
    const std::string pagingWord = SampleCatalogue::kPagingWord;
    const auto hasPagingWord = [pagingWord](const SampleComic& c) { return c.name.find(pagingWord) != std::string::npos; };
    const auto maxList = static_cast<std::size_t>(kMaxBookListComics);

    struct Plan {
        long long id;
        int retype;
        const char* name;
        const char* description;
        // Points at one of the local orderings above, so a plan must not outlive this constructor.
        const std::vector<const SampleComic*>* order;
        Filter filter;
        std::size_t limit;
    };
    const Plan plans[] = {
        {1, kSpecialKind, "奇谭合集", "一口气读完的奇谭故事，每一部都有意想不到的展开。", &byId, hasPagingWord,
         static_cast<std::size_t>(kLongListComics)},
        {2, kSpecialKind, "热血少年专题", "燃烧吧少年！精选热血战斗漫画。", &byPopularity, keywordIs("热血"), 24},
        {3, kSpecialKind, "甜蜜恋爱专题", "心动的瞬间，都在这里。", &byPopularity, keywordIs("恋爱"), 18},
        {4, kSpecialKind, "特别企划", "名字有点特别的作品，编辑部强力推荐。", &byId, oddNames, 12},
        {5, kSpecialKind, "完结佳作专题", "不用等更新，一次看到结局。", &byPopularity, finished, 15},
        {11, kRankingKind, "人气榜", "最受欢迎的作品，每周更新。", &byPopularity, any,
         static_cast<std::size_t>(kLongListComics)},
        {12, kRankingKind, "新作榜", "最新上架的作品。", &newestFirst, any, maxList},
        {13, kRankingKind, "完结榜", "已经完结的高人气作品。", &byPopularity, finished, maxList},
        {14, kRankingKind, "热血榜", "热血漫画人气排行。", &byPopularity, keywordIs("热血"), maxList},
        {15, kRankingKind, "恋爱榜", "恋爱漫画人气排行。", &byPopularity, keywordIs("恋爱"), maxList},
        {16, kRankingKind, "悬疑榜", "悬疑漫画人气排行。", &byPopularity, keywordIs("悬疑"), maxList},
        {21, kBookListKind, "周末追更书单", "周末窝在家里追完这三十部。", &byPopularity, any, maxList},
        {22, kBookListKind, "日常治愈书单", "看完心情会变好的漫画。", &byPopularity, keywordIs("日常"), maxList},
        {23, kBookListKind, "奇幻迷书单", "星辰大海与魔法。", &byPopularity, keywordIs("奇幻🔮"), maxList},
        {24, kBookListKind, "校园回忆书单", "回不去的青春。", &byPopularity, keywordIs("校园"), maxList},
        {25, kBookListKind, "搞笑解压书单", "笑到停不下来。", &byPopularity, keywordIs("搞笑"), maxList},
        {26, kBookListKind, "冒险旅途书单", "出发吧，去看更大的世界。", &byPopularity, keywordIs("冒险"), maxList},
        {27, kBookListKind, "编辑推荐书单", "编辑部私藏的几部作品。", &byId, oddNames, maxList},
        {28, kBookListKind, "小众宝藏书单", "还没被发现的好作品。", &leastPopularFirst, any, 5},
    };

    // Indexed by kind, 1 to 3, with slot 0 unused; a kind above 3 would need a larger array.
    long long positions[4] = {0, 0, 0, 0};
    for (const Plan& plan : plans) {
        SampleComicList list;
        list.specialid = plan.id;
        list.retype = plan.retype;
        list.name = plan.name;
        list.description = plan.description;
        // Counted per kind in table order: plan 11 is the sixth row but the first ranking, so its
        // position is 1. Moving a row within its kind changes its position.
        list.position = ++positions[plan.retype];
        list.comicIds = pick(*plan.order, plan.filter, plan.limit);
        switch (plan.retype) {
            case kSpecialKind: list.cover = {picturePath(plan.id, "cover"), 714, 346}; break;
            case kRankingKind: list.cover = {picturePath(plan.id, "cover"), 180, 240}; break;
            default: list.cover = {picturePath(plan.id, "cover"), 300, 345}; break;
        }
        lists_.push_back(std::move(list));
    }

    // Content blocks: a special's page shows two or three, each leading elsewhere (a comic, a book
    // list, a ranking as a comic list); the other lists have one header picture.
    for (auto& list : lists_) {
        if (list.retype != kSpecialKind) {
            list.blocks.push_back(headerBlock(list));
            continue;
        }
        const long long n = list.specialid;
        SampleContentBlock toComic;
        toComic.title = list.name;
        toComic.description = list.description + "本期为你带来" + std::to_string(list.comicIds.size()) +
                              "部作品，点击图片直接开始阅读第一部，更多精彩请往下翻阅推荐作品。";
        toComic.picture = {picturePath(n, "block1"), kFirstBlockWidth, kFirstBlockHeight};
        toComic.targetmethod = 4;
        toComic.targetargument = list.comicIds.empty() ? "" : std::to_string(list.comicIds.front());
        list.blocks.push_back(toComic);

        // Specials map onto book lists in turn, wrapping after the eighth: special 1 leads to 21,
        // special 5 to 25, and an id of 9 would lead to 21 again.
        const long long bookList = kFirstBookListId + (n - 1) % (kLastBookListId - kFirstBookListId + 1);
        SampleContentBlock toBookList;
        toBookList.title = find(bookList) ? find(bookList)->name : "书单";
        toBookList.description = "喜欢这个专题的读者也在看这份书单。";
        toBookList.picture = {picturePath(n, "block2"), 706, 420};
        toBookList.targetmethod = 9;
        // Target 9 serves both specials and book lists; the number after the bar equals
        // kBookListKind. Special 2 gives "22|3".
        toBookList.targetargument = std::to_string(bookList) + "|3";
        list.blocks.push_back(toBookList);

        // Odd ids get a third block, so specials 1, 3 and 5 show three and 2 and 4 show two.
        if (n % 2 == 1) {
            SampleContentBlock toRanking;
            toRanking.title = "人气榜";
            toRanking.description = "看看大家都在读什么。";
            toRanking.picture = {picturePath(n, "block3"), 600, 400};
            toRanking.targetmethod = 3;
            toRanking.targetargument = std::to_string(kLongRankingId);
            list.blocks.push_back(toRanking);
        }
    }
}

// The pointers refer to this object's own lists and last only as long as it does. Table order is
// also position order, so no sort is needed.
std::vector<const SampleComicList*> SampleLists::ofKind(int retype) const {
    std::vector<const SampleComicList*> out;
    for (const auto& list : lists_)
        if (list.retype == retype) out.push_back(&list);
    return out;
}

// A linear scan, which is enough for the 19 lists; the constructor also calls it once the first
// pass has filled them.
const SampleComicList* SampleLists::find(long long specialid) const {
    for (const auto& list : lists_)
        if (list.specialid == specialid) return &list;
    return nullptr;
}

}  // namespace apiserver
