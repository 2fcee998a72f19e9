/*
 * Generates a whole comic catalogue from a shape and a few word lists, with no data file and no
 * random source. The constructor builds comics, lists, users, circles and sticker packs once;
 * stations, chapters, seed topics, advertisements and bullet comments are computed on request from
 * those and from the ids. Ids are arithmetic, so a lookup turns an id back into an index instead
 * of searching. Variety comes from sampleMix() or from remainders of indexes, which makes the same
 * shape give the same content on each run. Changing a formula, a word list or the order of circles
 * therefore changes generated content that other code may refer to.
 */
#include "tools/apiserver/SampleCatalogue.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "tools/apiserver/ClassifyActions.h"

namespace apiserver {
namespace {

using nlohmann::json;

// Heads and tails combine into 100 different titles. The constructor indexes both lists with a
// literal 10, so their lengths must change together with it.
const std::array<const char*, 10> kTitleHeads = {"星辰", "烈焰", "幻影", "银河", "樱花", "黑夜", "青春", "龙之", "机甲", "侦探"};
const std::array<const char*, 10> kTitleTails = {"传说", "物语", "少年", "之王", "学院", "猎人", "战记", "日记", "契约", "旅人"};
const std::array<const char*, 8> kFamilyNames = {"林", "陈", "王", "张", "李", "周", "吴", "赵"};
const std::array<const char*, 6> kGivenNames = {"晓", "一舟", "青", "安然", "墨", "小白"};
// Used here for the sticker packs only; a comic's subject comes from subjectName().
const std::array<const char*, 8> kKeywords = {"热血", "恋爱", "搞笑", "冒险", "悬疑", "校园", "科幻", "治愈"};
const std::array<const char*, 5> kSourceNames = {"漫画岛", "动漫之家", "腾讯动漫", "有妖气", "布卡漫画"};
const std::array<const char*, 8> kPhrases = {"前方高能！", "这一页画得太好了", "主角终于出场了", "哈哈哈哈哈哈",
                                             "泪目，太感人了", "打卡，每天追更", "作者大大加油", "这个反转没想到"};
const std::array<const char*, 6> kTopicTitles = {"大家怎么看最新一话", "安利一部好漫画", "今天的更新太燃了",
                                                 "求推荐类似的作品", "画风越来越好了", "晒一下我的收藏"};

// Times in this catalogue are counted in seconds, so offsets given in minutes are converted here.
long long minutes(long long n) { return n * 60; }

bool isPagingComic(long long bigbookid) {
    return bigbookid >= SampleCatalogue::kFirstPagingComicId &&
           bigbookid < SampleCatalogue::kFirstPagingComicId + SampleCatalogue::kPagingComicCount;
}

json picture(const std::string& stem, int width, int height) {
    return json{{"width", width},
                {"height", height},
                {"smallpicture", stem + "_s.jpg"},
                {"bigpicture", stem + "_b.jpg"}};
}

}  // namespace

// The SplitMix64 step: add a constant, then mix with shifts and multiplications that wrap modulo
// 2^64. Neighbouring ids give unrelated values, and an equal seed gives an equal value, so callers
// can take different bits of one result for different choices.
unsigned long long sampleMix(unsigned long long seed) {
    unsigned long long z = seed + 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

SampleCatalogue::SampleCatalogue(CatalogueShape shape) : shape_(shape) {
    // A comic's book ids are ten apart from the next comic's, and station() reads the source from
    // the last digit of the offset. A count above ten would run into the next comic's ids.
    shape_.stationsPerComic = std::clamp(shape_.stationsPerComic, 1, 9);
    shape_.severalStations = std::clamp(shape_.severalStations, 1, 9);
    // Users are picked modulo users_.size() further down, which must not be zero.
    shape_.userCount = std::max(shape_.userCount, 2);

    for (int i = 0; i < shape_.comicCount; ++i) {
        SampleComic c;
        // The id is the position in comics_ plus a constant. comic() depends on this, so no index
        // may be left out or reordered.
        c.bigbookid = kFirstComicId + i;
        // For i = 23 the head is number 3 and the tail number 2, which gives "银河少年", with
        // kPagingWord in between for a paging comic. i = 123 picks the same pair and gets "2"
        // appended below, so that titles stay apart after the first hundred.
        c.name = std::string(kTitleHeads[i % 10]) + (isPagingComic(c.bigbookid) ? kPagingWord : "") +
                 kTitleTails[(i / 10) % 10];
        if (i >= 100) c.name += std::to_string(i / 100 + 1);
        // The fixed names replace the generated ones before the description is put together,
        // because it quotes the name.
        if (c.bigbookid == kAmpersandComicId) c.name = kAmpersandComicName;
        if (c.bigbookid == kPlusPlusComicId) c.name = kPlusPlusComicName;
        if (c.bigbookid == kApostropheComicId) c.name = kApostropheComicName;
        // The family name changes with each comic and the given name with every third: i = 7 takes
        // family name 7 and given name 2, "赵青".
        c.author = std::string(kFamilyNames[i % kFamilyNames.size()]) + kGivenNames[(i / 3) % kGivenNames.size()];
        if (c.bigbookid >= kFirstAtAtAuthorComicId && c.bigbookid < kFirstAtAtAuthorComicId + kAtAtAuthorComicCount)
            c.author = kAtAtAuthor;
        // A comic's subject is the one the classification filters it by, wherever it shows.
        c.keyword = subjectName(subjectOfComic(static_cast<std::size_t>(i)));
        c.description = "《" + c.name + "》是一部" + c.keyword + "漫画，讲述了一段不可思议的旅程。";
        c.coverPath = "images/cover/" + std::to_string(c.bigbookid) + ".png";
        c.communitysectionid = kFirstSectionId + i;
        // Views lie between 1000 and 990999, scores between 6.0 and 9.9. The score mixes another
        // seed, so that it does not follow the views.
        c.bigbookview = 1000 + static_cast<long long>(sampleMix(c.bigbookid) % 990000);
        c.score = 6.0 + static_cast<double>(sampleMix(c.bigbookid + 7) % 40) / 10.0;
        // Indexes 3, 7, 11 and so on get 1; lastPartNameOf() treats 0 as still running.
        c.progresstype = i % 4 == 3 ? 1 : 0;
        // The comic with index 4 and two stations gets firstBookId + 40 and firstBookId + 41;
        // station() reverses this.
        for (int s = 0; s < stationCountOf(i); ++s) c.bookIds.push_back(shape_.firstBookId + i * 10LL + s);
        comics_.push_back(std::move(c));
    }
    // Has to wait until comics_ is complete, since the lists are made from the whole of it.
    lists_ = SampleLists(comics_);

    for (int u = 0; u < shape_.userCount; ++u) {
        char name[32];
        // The first two users get levels 10 and 11, above the others, whose levels repeat 0 to 9:
        // index 13 has level 3.
        std::snprintf(name, sizeof name, "读者%03d", u + 1);
        SampleUser user{kFirstUserId + u, name, "images/avatar/" + std::to_string(kFirstUserId + u) + ".png",
                        u < 2 ? 10 + u : u % 10};
        users_.push_back(std::move(user));
    }

    // The fixed circles come first, then one per comic, in community 2 under the comic's own
    // section. seedTopics() numbers topics in this order, so a circle inserted early shifts the
    // ids of the topics after it.
    circles_.push_back({1, 0, "综合讨论圈", std::nullopt});
    circles_.push_back({2, 2, "书评", std::nullopt});
    circles_.push_back({3, 3, "壁纸", std::nullopt});
    circles_.push_back({4, 4, "DIY", std::nullopt});
    circles_.push_back({6, 6, "主题圈", std::nullopt});
    for (const auto& c : comics_) circles_.push_back({2, c.communitysectionid, c.name, c.bigbookid});

    for (int p = 0; p < shape_.stickerPackCount; ++p) {
        SampleStickerPack pack;
        // Words repeat after eight packs but the number does not: p = 8 gives "热血贴纸9" with 16
        // stickers in its description.
        pack.name = std::string(kKeywords[p % kKeywords.size()]) + "贴纸" + std::to_string(p + 1);
        // One pack is listed without a description, as the server sometimes lists them.
        if (p != 5) pack.detail = "包含" + std::to_string(8 + p) + "枚" + kKeywords[p % kKeywords.size()] + "风格贴纸";
        // Each pack's icon has a name of its own: a downloaded pack's folder is named after it.
        pack.iconPath = "images/stamps/pack" + std::to_string(p + 1) + ".png";
        pack.archivePath = "stamps/pack" + std::to_string(p + 1) + "_stickers.zip";
        stickerPacks_.push_back(std::move(pack));
    }
}

// Turns the id into an index; an id outside the catalogue gives null. The pointer refers into the
// catalogue and is valid only as long as that lives.
const SampleComic* SampleCatalogue::comic(long long bigbookid) const {
    const long long index = bigbookid - kFirstComicId;
    if (index < 0 || index >= static_cast<long long>(comics_.size())) return nullptr;
    return &comics_[static_cast<std::size_t>(index)];
}

// Keeps the order of the sources, since bookIds was filled that way; an unknown comic gives an
// empty list.
std::vector<SampleStation> SampleCatalogue::stationsOf(long long bigbookid) const {
    std::vector<SampleStation> stations;
    const SampleComic* c = comic(bigbookid);
    if (!c) return stations;
    for (long long bookid : c->bookIds)
        if (auto s = station(bookid)) stations.push_back(*s);
    return stations;
}

// Takes a book id apart the way the constructor put it together: firstBookId + 41 is source 1 of
// the comic with index 4.
std::optional<SampleStation> SampleCatalogue::station(long long bookid) const {
    const long long offset = bookid - shape_.firstBookId;
    // Refused before the division, which rounds towards zero: an offset of -3 would otherwise give
    // index 0.
    if (offset < 0) return std::nullopt;
    const long long index = offset / 10;
    const int source = static_cast<int>(offset % 10);
    const SampleComic* c = comic(kFirstComicId + index);
    // Also refuses a last digit beyond the stations this comic has, so that only ids found in some
    // bookIds resolve.
    if (!c || source >= stationCountOf(index)) return std::nullopt;
    SampleStation s;
    s.bookid = bookid;
    s.bigbookid = c->bigbookid;
    s.sourceIndex = source;
    // The comic's index shifts the start, so comics next to each other begin with different
    // sources: index 4, source 1 wraps round to name 0.
    s.sourcename = kSourceNames[(index + source) % kSourceNames.size()];
    // Each further source is one chapter behind the one before. With 20 chapters per station,
    // index 4 and source 1 give 20 + 4 - 1 = 23; the lower bound of 1 keeps a small shape from
    // producing an empty station.
    s.chapterCount = hasLongChapterLists(index)
                         ? std::max(1, shape_.longListChapters - source)
                         : std::max(1, shape_.chaptersPerStation + static_cast<int>(index % 9) - source);
    return s;
}

// An unknown book id gives an empty list; chapters are numbered from 1, without gaps.
std::vector<SampleChapter> SampleCatalogue::chaptersOf(long long bookid) const {
    std::vector<SampleChapter> chapters;
    auto s = station(bookid);
    if (!s) return chapters;
    chapters.reserve(static_cast<std::size_t>(s->chapterCount));
    for (int n = 1; n <= s->chapterCount; ++n) chapters.push_back(chapterAt(bookid, n));
    return chapters;
}

// Computes the chapter without checking that the book or the number exists; callers check against
// station() first if that matters.
SampleChapter SampleCatalogue::chapterAt(long long bookid, int partnumber) const {
    SampleChapter ch;
    // Book 5001, chapter 12 becomes 500100012. The ids of two books stay apart as long as part
    // numbers are below 100000.
    ch.partid = bookid * 100000 + partnumber;
    ch.bookid = bookid;
    ch.partnumber = partnumber;
    ch.partname = "第" + std::to_string(partnumber) + "话";
    // With 20 pages per chapter and a spread of 5, chapter 12 has 20 + 2 = 22 pages and 5.5 MB. A
    // spread of zero or less is taken as 1, which avoids a division by zero and makes the chapters
    // equally long.
    ch.totalpage = std::max(1, shape_.pagesPerChapter + partnumber % std::max(1, shape_.pageCountSpread));
    ch.sizeMB = static_cast<double>(ch.totalpage) * 0.25;
    return ch;
}

std::shared_ptr<const SampleCatalogue> SampleCatalogue::shared(const CatalogueShape& shape) {
    static std::mutex mutex;
    static std::vector<std::shared_ptr<const SampleCatalogue>> made;
    // Held through both the search and the construction: a thread asking meanwhile waits, then
    // finds the new catalogue in the list. The list keeps its own share, so a catalogue made here
    // stays until the process ends, and being const it can be read by several servers.
    std::lock_guard lock(mutex);
    for (const auto& catalogue : made)
        if (catalogue->shape() == shape) return catalogue;
    made.push_back(std::make_shared<const SampleCatalogue>(shape));
    return made.back();
}

CatalogueShape CatalogueShape::downloadBench() {
    CatalogueShape shape;
    shape.pagesPerChapter = 30;
    // A remainder by 1 is always 0, so each chapter has exactly 30 pages and 7.5 MB, which keeps
    // measurements comparable.
    shape.pageCountSpread = 1;
    shape.shortListEvery = 0;
    shape.grainyPictures = true;
    return shape;
}

std::size_t SampleCatalogue::namedComics() const {
    // Capped by the real count, so an index taken modulo this stays inside comics_ when the shape
    // has fewer comics. It is 0 for an empty catalogue, which must not be used as a divisor.
    return std::min(comics_.size(), static_cast<std::size_t>(kNamedComics));
}

// Chapters are numbered from 1, so the chapter count of the comic's first station is also the
// number of its last chapter.
std::string SampleCatalogue::lastPartNameOf(const SampleComic& comic) const {
    // Some running comics come without it (every seventh).
    const long long index = comic.bigbookid - kFirstComicId;
    // Indexes 5 and 12 come back empty; 19 also has remainder 5 but keeps its name, because 19 % 4
    // == 3 makes its progresstype 1.
    if (comic.progresstype == 0 && index % 7 == 5) return {};
    if (comic.bookIds.empty()) return {};
    auto first = station(comic.bookIds.front());
    return first ? "第" + std::to_string(first->chapterCount) + "话" : std::string();
}

int SampleCatalogue::stationCountOf(long long index) const {
    const int every = shape_.severalStationsEvery;
    // With every = 4 the indexes 1, 5, 9 match. The right side is reduced too, so that every = 1
    // matches each comic instead of none; zero or less switches the rule off.
    return every > 0 && index % every == 1 % every ? shape_.severalStations : shape_.stationsPerComic;
}

bool SampleCatalogue::hasLongChapterLists(long long index) const {
    const int every = shape_.longListEvery;
    // With every = 10 the remainder is 17 % 10 = 7, so indexes 7, 17, 27 match. Doubling keeps the
    // difference positive for every = 2, where it is 1; for every = 1 the remainder is 0 and each
    // comic matches.
    return every > 0 && index % every == (every + every - 3) % every;
}

// The same arithmetic as comic(): null for an id outside the generated users.
const SampleUser* SampleCatalogue::user(long long userid) const {
    const long long index = userid - kFirstUserId;
    if (index < 0 || index >= static_cast<long long>(users_.size())) return nullptr;
    return &users_[static_cast<std::size_t>(index)];
}

// An ordinary or unknown user gets an empty array, not null. The boutique moderator's single right
// is bound to community 3, section 3.
json SampleCatalogue::rightsOf(long long userid) const {
    json rights = json::array();
    auto right = [&](int functiontype, const char* name, long long communityid, long long sectionid) {
        rights.push_back(json{{"functionno", "F" + std::to_string(functiontype)},
                              {"roleid", 1},
                              {"functionid", 100 + functiontype},
                              {"functiontype", functiontype},
                              {"name", name},
                              {"communitysectionid", sectionid},
                              {"communityid", communityid}});
    };
    if (userid == chiefModeratorId()) {
        // Community 0: every community.
        right(1, "加精", 0, 0);
        right(2, "置顶", 0, 0);
        right(3, "删除", 0, 0);
    } else if (userid == boutiqueModeratorId()) {
        right(1, "加精", 3, 3);
    }
    return rights;
}

// Builds the starting topics with their replies and praisers afresh on each call. Topic ids, reply
// ids and the serial run on across circles, so they stay unique over the whole result.
std::vector<SampleCatalogue::SeedTopic> SampleCatalogue::seedTopics() const {
    std::vector<SeedTopic> seeds;
    long long nextTopic = kFirstTopicId;
    long long nextReply = kFirstReplyId;
    long long serial = 0;

    for (const auto& circle : circles_) {
        // Only the circles of the first comics start with topics: the catalogue is generated for
        // every server a test starts, and the later comics' circles would multiply its cost.
        const bool seeded = !circle.bigbookid || *circle.bigbookid - kFirstComicId < kNamedComics;
        const int count = !seeded ? 0 : circle.bigbookid ? shape_.topicsPerComicCircle : shape_.topicsPerBoard;
        for (int n = 0; n < count; ++n, ++serial) {
            const long long id = nextTopic++;
            // The choices below draw on this one value: the low bits for author, text and
            // pictures, higher bits for replies and praisers.
            const unsigned long long mix = sampleMix(static_cast<unsigned long long>(id));
            const SampleUser& author = users_[static_cast<std::size_t>(mix % users_.size())];
            const bool board = circle.communityid == 3 || circle.communityid == 4;
            // The review circle holds only reviews; in a comic's circle it is every third topic, n
            // = 2, 5, 8. Communities 3 and 4 are picture boards, which take precedence in the type
            // below.
            const bool review = (circle.communityid == 2 && circle.sectionid == 2) || (circle.bigbookid && n % 3 == 2);
            const int discusstype = board ? 2 : (review ? 1 : 0);
            // Later topics are older: serial 10 with n = 2 lies 372 minutes before the newest
            // time.
            const long long created = kNewestTopicTime - minutes(37 * serial + n);

            json topic{{"id", id},
                       {"communityid", circle.communityid},
                       {"communitysectionid", circle.sectionid},
                       {"discusstype", discusstype},
                       {"title", discusstype == 2 ? "" : std::string(kTopicTitles[(serial + n) % kTopicTitles.size()])},
                       {"content", std::string(kPhrases[mix % kPhrases.size()]) + "（" + circle.title + "）"},
                       {"userid", author.userid},
                       {"screenname", author.screenname},
                       {"profileimageurl", author.avatarPath},
                       {"userlevel", author.userlevel},
                       {"createtime", timeText(created)},
                       {"isgood", n % 5 == 0 ? 1 : 0},
                       {"toptype", n == 1 ? 2 : 0},
                       {"supertoptype", 0},
                       {"istop", n == 1 ? 1 : 0},
                       {"downloadnum", board ? static_cast<long long>(mix % 500) : 0},
                       {"sujectname", circle.title},
                       {"picurls", nullptr}};
            const std::string stem = "images/topic/" + std::to_string(id) + "/";
            // A board topic has no title and exactly one picture, upright in community 3 and
            // square in community 4.
            if (discusstype == 2) {
                topic["picurls"] = json::array({circle.communityid == 3 ? picture(stem + "0", 720, 1280)
                                                                        : picture(stem + "0", 600, 600)});
            } else if (discusstype == 0 && mix % 4 != 0) {
                // One to three pictures, by the remainder; with remainder 0 this branch is not
                // entered and "picurls" stays null.
                json pictures = json::array();
                for (unsigned k = 0; k < mix % 4; ++k) pictures.push_back(picture(stem + std::to_string(k), 400, 300));
                topic["picurls"] = pictures;
            }
            if (discusstype == 1) {
                // A review in a comic's circle is about that comic; elsewhere one of the named
                // comics is drawn. The dereference relies on comic circles being made from comics_
                // itself, so the lookup finds them.
                const SampleComic& c = circle.bigbookid ? *comic(*circle.bigbookid)
                                                        : comics_[static_cast<std::size_t>(mix % namedComics())];
                topic["bigbookid"] = c.bigbookid;
                topic["bookname"] = c.name;
                topic["coverurl"] = c.coverPath;
                topic["keyword"] = c.keyword;
                topic["bigbookscore"] = c.score;
                topic["gradescore"] = static_cast<int>(1 + mix % 5);
            }

            SeedTopic seed;
            // Gives 0 to 14 replies.
            const int replyCount = static_cast<int>((mix >> 8) % 15);
            for (int r = 0; r < replyCount; ++r) {
                // Repliers are consecutive users from a mixed starting point, wrapping at the end
                // of the list.
                const SampleUser& replier = users_[static_cast<std::size_t>((mix >> 16) + r) % users_.size()];
                json nested = json::array();
                // Replies 1, 5, 9 and 13, counted from 0, carry one nested answer, dated a minute
                // after the reply itself.
                if (r % 4 == 1) {
                    const SampleUser& other = users_[static_cast<std::size_t>(r + 3) % users_.size()];
                    nested.push_back(json{{"screenname", other.screenname},
                                          {"content", "同意楼上"},
                                          {"createtime", timeText(created + minutes(r + 2))}});
                }
                seed.replies.push_back(json{{"id", nextReply++},
                                            {"profileimageurl", replier.avatarPath},
                                            {"screenname", replier.screenname},
                                            {"content", kPhrases[(r + mix) % kPhrases.size()]},
                                            {"createtime", timeText(created + minutes(r + 1))},
                                            {"position", r + 1},
                                            {"userlevel", replier.userlevel},
                                            {"userid", replier.userid},
                                            {"toptype", r == 0 && replyCount > 3 ? 2 : 0},
                                            {"replyuserid", author.userid},
                                            {"praisenum", static_cast<int>((mix >> (r % 40)) % 20)},
                                            {"replyList", nested}});
            }
            // At most 11, and always fewer than there are users, so the consecutive users starting
            // at index 2 never repeat: with 5 users and 4 praisers they are 2, 3, 4 and 0.
            const int praiseCount = static_cast<int>((mix >> 24) % std::min<std::size_t>(users_.size(), 12));
            for (int p = 0; p < praiseCount; ++p)
                seed.praisers.push_back(users_[static_cast<std::size_t>(p + 2) % users_.size()].userid);
            // Both counts come from the finished lists, so they agree with what was generated;
            // they must be set before the topic is moved into the seed.
            topic["replycount"] = static_cast<long long>(seed.replies.size());
            topic["praisenum"] = static_cast<long long>(seed.praisers.size());
            seed.topic = std::move(topic);
            seeds.push_back(std::move(seed));
        }
    }
    return seeds;
}

std::vector<std::string> SampleCatalogue::advertisementGroupIds() {
    return {"64", "80", "81", "23", "6", "63", "53", "38", "27", "40", "39", "52"};
}

json SampleCatalogue::advertisementGroup(const std::string& groupId, const std::string& platformType) const {
    json entries = json::array();
    const auto ids = advertisementGroupIds();
    const auto found = std::find(ids.begin(), ids.end(), groupId);
    // An unlisted group answers an empty array. Passing this check also means the id is one of the
    // decimal texts above, so stoll cannot throw, and that there is a comic to index.
    if (found == ids.end() || comics_.empty()) return entries;
    const long long group = std::stoll(groupId);
    const bool pad = platformType == "3";
    // Entry ids start from here: group 64 counts 6401, 6402 and so on, apart from other groups' as
    // long as a group has fewer than 100 entries.
    long long position = group * 100;

    auto add = [&](int method, const std::string& argument, const std::string& title, const std::string& name,
                   int width, int height, bool methodAsText) {
        // The id also drives the varied fields: 6402 is divisible by 3 and gets the corner mark,
        // and 6402 % 50 + 1 makes its last part "第3话". An entry added in the middle therefore
        // changes those after it.
        ++position;
        entries.push_back(json{{"id", position},
                               {"cornermark", position % 3 == 0 ? "热门" : ""},
                               {"targetargument", argument},
                               {"targetmethod", methodAsText ? json(std::to_string(method)) : json(method)},
                               {"imageurl", "images/ad/" + groupId + "/" + std::to_string(position) + ".png"},
                               {"starttime", "2026-01-01 00:00:00"},
                               {"endtime", "2026-12-31 23:59:59"},
                               {"title", title},
                               {"name", name},
                               {"width", pad ? width * 2 : width},
                               {"height", pad ? height * 2 : height},
                               {"lastpartname", "第" + std::to_string(position % 50 + 1) + "话"}});
    };

    if (groupId == "64") {
        // The launch advertisement: one entry per screen size, picked by name.
        const char* names[] = {"iPhone4Screen", "iPhone5Screen", "iPhone6Screen", "iPhone6PScreen", "iPadScreen"};
        for (const char* name : names)
            add(4, std::to_string(comics_[0].bigbookid), "开屏推荐", name, 640, 960, false);
        return entries;
    }

    // Two neighbouring comics by group number, wrapping at the named ones; in a catalogue of one
    // comic both are the same.
    const auto& c0 = comics_[static_cast<std::size_t>(group) % namedComics()];
    const auto& c1 = comics_[static_cast<std::size_t>(group + 1) % namedComics()];
    const long long topic = kFirstTopicId + group % 7;
    add(4, std::to_string(c0.bigbookid), c0.name, "comic", 750, 300, false);
    add(4, std::to_string(c1.bigbookid), c1.name, "comic", 750, 300, true);  // code sent as text
    if (groupId == "52") {
        // The shelf's group holds what a shelf shows among its comics, two recommended comics and a
        // native-ad slot, and also a slot of the second ad network, which the shelf skips, and an
        // advertisement whose time is over.
        add(4, "gdt|001", "广告", "gdt", 750, 300, false);
        add(4, "bd|001", "广告", "bd", 750, 300, false);
        add(4, std::to_string(c0.bigbookid), "已结束的推荐", "comic", 750, 300, false);
        // Changes the entry just added, so it has to follow that call directly.
        entries.back()["endtime"] = "2026-01-01 12:00:00";
        return entries;
    }
    // The targets vary with the group but stay in small ranges: group 63 gives special "4|2",
    // channel "4" and classification "8".
    add(9, std::to_string(group % 5 + 1) + "|2", "专题推荐", "special", 750, 300, false);
    add(9, "|3", "书单", "booklists", 750, 300, true);
    add(12, std::to_string(topic) + "|1|0", "热门话题", "topic", 750, 300, false);
    add(12, "|3|3", "壁纸精选", "wallpapers", 750, 300, false);
    add(3, std::to_string(group % 5 + 1), "新番推荐", "channel", 750, 300, false);
    add(2, std::to_string(group % 8 + 1), "分类", "classify", 750, 300, false);
    add(1, "http://example.com/promotion/" + groupId, "活动", "link", 750, 300, false);
    if (groupId == "63") {
        // The find tab's circles: the general circle, the review circle, the DIY board and the
        // circle of a comic whose circle starts with topics.
        add(12, "|1|0", "综合讨论圈", "circle", 750, 300, false);
        add(12, "|2|2", "书评", "circle", 750, 300, false);
        add(12, "|4|4", "涂鸦精选", "circle", 750, 300, false);
        add(12, "|2|" + std::to_string(c0.communitysectionid), c0.name, "circle", 750, 300, false);
    }
    // Native-ad placeholders in the groups whose slots show native ads.
    if (groupId == "80" || groupId == "81" || groupId == "53")
        add(4, "gdt|001", "广告", "gdt", 750, 300, false);
    if (groupId == "81") {
        // The recommendation cards: pictures of varied shapes, and one entry without a size.
        const int sizes[][2] = {{300, 400}, {300, 200}, {0, 0}, {300, 300}, {300, 450}, {400, 300}, {300, 380}, {320, 240}};
        std::size_t k = 0;
        // Runs after the last add() because it overwrites sizes already set. This group has ten
        // entries for eight sizes, so the last two reuse the first two; the zero size stays zero
        // when doubled for a pad.
        for (auto& entry : entries) {
            const int* size = sizes[k++ % (sizeof sizes / sizeof sizes[0])];
            entry["width"] = pad ? size[0] * 2 : size[0];
            entry["height"] = pad ? size[1] * 2 : size[1];
        }
    }
    return entries;
}

const std::vector<std::string>& SampleCatalogue::bulletColors() {
    // Built once on first use, so the returned reference stays valid between calls.
    static const std::vector<std::string> colors = {"#FF630E", "#63E499", "#3CB3FF", "#13ECD5", "#FFDE28", "#FFFFFF"};
    return colors;
}

json SampleCatalogue::seedBulletComments(const std::string& pageid) const {
    json comments = json::array();
    // FNV-1a of the page id: the same page gets the same comments on every run.
    unsigned long long hash = 14695981039346656037ULL;
    // Reading the bytes as unsigned keeps those above 127, as in UTF-8 text, from being
    // sign-extended, which would change the hash.
    for (unsigned char ch : pageid) hash = (hash ^ ch) * 1099511628211ULL;
    const unsigned long long seed = sampleMix(hash);
    // Gives 0 to 8 comments, so a page may well have none. The ids leave two digits for k, and
    // each comment is 13 minutes older than the one before.
    const int count = static_cast<int>(seed % 9);
    for (int k = 0; k < count; ++k) {
        const SampleUser& author = users_[static_cast<std::size_t>((seed >> 8) + k) % users_.size()];
        comments.push_back(json{{"id", static_cast<long long>((seed >> 12) % 1000000) * 100 + k},
                                {"content", kPhrases[(seed + k) % kPhrases.size()]},
                                {"color", bulletColors()[(seed >> 4) % bulletColors().size()]},
                                {"userid", author.userid},
                                {"createtime", timeText(kNewestTopicTime - minutes(k * 13))}});
    }
    return comments;
}

std::string SampleCatalogue::absoluteUrl(const std::string& host, const std::string& path) {
    // Searching backwards from position 0 tests the prefix only; a path that is already absolute
    // is returned unchanged.
    if (path.rfind("http://", 0) == 0 || path.rfind("https://", 0) == 0) return path;
    return "http://" + host + "/" + path;
}

std::string SampleCatalogue::timeText(long long secondsSince1970) {
    // Shifts to UTC+8 by hand and formats the result as UTC, so the text does not depend on the
    // machine's time zone: 0 gives "1970-01-01 08:00:00".
    const std::time_t local = static_cast<std::time_t>(secondsSince1970 + 8 * 3600);
    std::tm parts{};
    gmtime_r(&local, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

}  // namespace apiserver
