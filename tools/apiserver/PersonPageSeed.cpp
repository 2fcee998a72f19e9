/*
 * Builds fixed sample data for user home pages as JSON: a list of one author's topics and a shelf
 * of comics keyed by comic id. Both functions are pure builders that take comics from the
 * catalogue passed in and derive the other values from a loop index, so the same catalogue and
 * first id give the same result.
 */
#include "tools/apiserver/PersonPageSeed.h"

#include <string>

namespace apiserver {

using json = nlohmann::json;

// Ids rise while times fall: the newest topic has firstId and the oldest firstId + 44. The caller
// must keep that whole range of 45 ids free of other topics.
std::vector<json> PersonPageSeed::authorTopics(const SampleCatalogue& catalogue, long long firstId) {
    std::vector<json> topics;
    const std::string avatar = "images/avatar/" + std::to_string(kAuthorId) + ".png";
    for (int n = 0; n < kAuthorTopicCount; ++n) {
        const long long id = firstId + n;
        // The newest is on the general circle's first page; the third is a wallpaper; every
        // fourth is a review of a comic. Title and text carry the same number, counted from the
        // oldest.
        const bool picture = n == 2;
        // True for n = 3, 7, 11 and so on up to 43, which makes 11 reviews among the 45 topics.
        const bool review = !picture && n % 4 == 3;
        const long long communityid = picture ? 3 : (review ? 2 : 1);
        json topic{{"id", id},
                   {"communityid", communityid},
                   {"communitysectionid", picture ? 3 : (review ? 2 : 0)},
                   {"discusstype", picture ? 2 : (review ? 1 : 0)},
                   {"title", picture ? "" : "主页话题" + std::to_string(kAuthorTopicCount - n)},
                   {"content", "我的第" + std::to_string(kAuthorTopicCount - n) + "个话题"},
                   {"userid", kAuthorId},
                   {"screenname", kAuthorName},
                   {"profileimageurl", avatar},
                   {"userlevel", 5},
                   {"createtime", SampleCatalogue::timeText(SampleCatalogue::kNewestTopicTime + 600 - 3600LL * n)},
                   {"isgood", 0},
                   {"toptype", 0},
                   {"supertoptype", 0},
                   {"istop", 0},
                   {"downloadnum", 0},
                   {"sujectname", picture ? "壁纸" : (review ? "书评" : "综合讨论圈")},
                   {"replycount", 0},  // none of these topics has replies
                   {"praisenum", n % 7},
                   {"picurls", nullptr}};
        // Replaces the null picurls set above; topics of the other kinds keep the null.
        if (picture) {
            const std::string stem = "images/topic/" + std::to_string(id) + "/0";
            topic["picurls"] = json::array({json{{"width", 720},
                                                 {"height", 1280},
                                                 {"smallpicture", stem + "_s.jpg"},
                                                 {"bigpicture", stem + "_b.jpg"}}});
        }
        if (review) {
            const auto& comics = catalogue.comics();
            // The remainder wraps round a short catalogue: with 5 comics, n = 7 takes the one at
            // index 2. The catalogue must hold at least one comic, as the size is the divisor.
            const SampleComic& c = comics[static_cast<std::size_t>(n) % comics.size()];
            topic["bigbookid"] = c.bigbookid;
            topic["bookname"] = c.name;
            topic["coverurl"] = c.coverPath;
            topic["keyword"] = c.keyword;
            topic["bigbookscore"] = c.score;
            topic["gradescore"] = 4;
        }
        topics.push_back(std::move(topic));
    }
    return topics;
}

std::map<long long, json> PersonPageSeed::shelf(const SampleCatalogue& catalogue) {
    std::map<long long, json> shelf;
    const auto& comics = catalogue.comics();
    // The second condition stops early when the catalogue has fewer than kShelfComicCount comics,
    // so an empty catalogue gives an empty shelf.
    for (int k = 0; k < kShelfComicCount && static_cast<std::size_t>(k) < comics.size(); ++k) {
        const SampleComic& c = comics[static_cast<std::size_t>(k)];
        // Each step along the catalogue moves the last reading one day back and the page and part
        // one up: k = 2 gives page 3, part 3, read two days before kNewestTopicTime. The map
        // itself is ordered by comic id, not by reading time.
        shelf[c.bigbookid] = json{{"bigbookid", c.bigbookid},
                                  {"bookid", c.bookIds.empty() ? 0 : c.bookIds.front()},
                                  {"partid", 0},
                                  {"pageindex", k + 1},
                                  {"partname", "第" + std::to_string(k + 1) + "话"},
                                  {"lastreadtime", SampleCatalogue::timeText(SampleCatalogue::kNewestTopicTime - 86400LL * k)},
                                  {"type", 0}};
    }
    return shelf;
}

}  // namespace apiserver
