#pragma once
// The stand-in server's sample catalogue, generated in code from a few sizes: comics with their
// source stations and chapters, users, circles with their seeded topics and replies, advertisement
// groups, bullet comments and sticker packs. The same shape always gives the same catalogue.
//
// Ids are 64-bit and deliberately large where a 32-bit reading would break them: user ids lie
// above 2^31, topic and reply ids above 2^32, chapter ids above 2^31; station book ids do too in a
// shape that asks for it (CatalogueShape::firstBookId).
//
// Addresses of pictures and archives are paths relative to the server ("images/cover/10001.png");
// actions make them absolute with the address the client used (absoluteUrl).
//
// The comic lists the server recommends (rankings, specials, book lists) are generated over the
// comics too; SampleLists.h names them.
//
// Thread safety: a catalogue never changes after construction; what the community changes lives
// in CommunityBoard.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/apiserver/SampleLists.h"

namespace apiserver {

// Sizes of the generated catalogue. Extend by adding a size here and the generator behind it.
struct CatalogueShape {
    // Comics past the first 40 carry the names lists and searches page through (SampleCatalogue's
    // kPagingWord and the odd names); the first 40 never change.
    int comicCount = 160;
    int stationsPerComic = 1;      // source stations of each comic
    int chaptersPerStation = 24;   // base count: comic i's stations have base + i % 9 chapters
    int pagesPerChapter = 12;      // base count: chapter n has base + n % pageCountSpread pages
    int pageCountSpread = 7;       // 1: every chapter has the base count
    // Every shortListEvery-th chapter (5, 10, …) lists fewer pages than its count; 0 turns it off.
    int shortListEvery = 5;
    // JPEG page pictures carry a fine grain that compresses poorly: 150 to 400 KB each instead of
    // a few tens, at the same pixel sizes and showing the same numbers. PNG strips stay plain.
    bool grainyPictures = false;
    int userCount = 30;
    int topicsPerBoard = 30;       // topics of the general, review, wallpaper, DIY and theme circles
    int topicsPerComicCircle = 6;  // topics of each comic's own circle
    int stickerPackCount = 8;
    // Variety among the comics: comic i has `severalStations` stations when i % severalStationsEvery
    // is 1, and its stations have long chapter lists (`longListChapters` less the station's index)
    // when i % longListEvery is longListEvery - 3 (e.g. comics 10008 and 10028). 0 turns either off.
    int severalStationsEvery = 3;
    int severalStations = 3;
    int longListEvery = 10;
    int longListChapters = 1500;
    // Station book ids: comic i's station s is firstBookId + i × 10 + s. A first id above 2^31
    // serves comics whose station ids a 32-bit reading would break.
    long long firstBookId = 200001;

    // The shape of download throughput runs: the default catalogue, but chapters of 30 pages, each
    // listed whole, and grainy pictures.
    static CatalogueShape downloadBench();

    bool operator==(const CatalogueShape&) const = default;
};

struct SampleComic {
    long long bigbookid = 0;
    std::string name;
    std::string author;
    std::string keyword;      // type tag ("热血")
    std::string description;
    std::string coverPath;
    long long communitysectionid = 0;  // the comic's circle (kind 2)
    long long bigbookview = 0;         // popularity
    double score = 0;                  // 6.0 to 9.9
    int progresstype = 0;              // 0 running, 1 finished
    std::vector<long long> bookIds;    // one station book per source station
};

struct SampleStation {
    long long bookid = 0;
    long long bigbookid = 0;
    int sourceIndex = 0;
    std::string sourcename;
    int chapterCount = 0;
};

struct SampleChapter {
    long long partid = 0;
    long long bookid = 0;
    int partnumber = 0;  // 1-based
    std::string partname;
    int totalpage = 0;
    double sizeMB = 0;
};

struct SampleUser {
    long long userid = 0;
    std::string screenname;
    std::string avatarPath;
    int userlevel = 0;  // 10 and above: circle manager
};

struct SampleCircle {
    long long communityid = 0;  // 1 general, 2 comic circles and the review circle, 3 wallpapers, 4 DIY, 6 themes
    long long sectionid = 0;    // the circle's number within its kind
    std::string title;
    std::optional<long long> bigbookid;  // the comic of a comic circle
};

struct SampleStickerPack {
    std::string name;
    std::optional<std::string> detail;  // one pack has none
    std::string iconPath;
    std::string archivePath;
};

class SampleCatalogue {
public:
    // First ids of each kind.
    static constexpr long long kFirstComicId = 10001;
    static constexpr long long kFirstSectionId = 50001;
    static constexpr long long kFirstBookId = 200001;  // of the default shape
    static constexpr long long kFirstUserId = 3000000001LL;
    static constexpr long long kFirstTopicId = 4294967297LL;
    static constexpr long long kFirstReplyId = 8589934593LL;
    // Time of the newest seeded topic: 2026-03-14 12:00:00 (UTC+8).
    static constexpr long long kNewestTopicTime = 1773460800LL;

    // Names that searches and lists exercise (in a catalogue of at least 160 comics). The comics
    // from kFirstPagingComicId on, kPagingComicCount of them, share the title word kPagingWord
    // (no author holds it): a search for it, special 1 and ranking 11 fill several pages.
    static constexpr const char* kPagingWord = "奇谭";
    static constexpr long long kFirstPagingComicId = kFirstComicId + 40;
    static constexpr int kPagingComicCount = 65;
    // Titles with characters that markup, URLs and SQL treat specially.
    static constexpr long long kAmpersandComicId = kFirstComicId + 105;
    static constexpr const char* kAmpersandComicName = "A&B";
    static constexpr long long kPlusPlusComicId = kFirstComicId + 106;
    static constexpr const char* kPlusPlusComicName = "C++少女";
    static constexpr long long kApostropheComicId = kFirstComicId + 107;
    static constexpr const char* kApostropheComicName = "Rock'n'Roll少年";
    // Two authors written as one, joined by "@@"; they wrote more comics than one page of twenty.
    static constexpr const char* kAtAtAuthor = "苏北@@夏南";
    static constexpr long long kFirstAtAtAuthorComicId = kFirstComicId + 108;
    static constexpr int kAtAtAuthorComicCount = 25;
    // The comics that advertisements and review topics name are among the first this many, so
    // that they stay the same whatever the catalogue's size; only their circles start with topics.
    static constexpr int kNamedComics = 40;

    explicit SampleCatalogue(CatalogueShape shape = {});
    // The catalogue of a shape, made once per process and shared by every server of that shape:
    // it never changes, and making it is most of what starting a server costs.
    static std::shared_ptr<const SampleCatalogue> shared(const CatalogueShape& shape = {});

    const CatalogueShape& shape() const { return shape_; }

    // Comics, stations and chapters.
    const std::vector<SampleComic>& comics() const { return comics_; }
    const SampleComic* comic(long long bigbookid) const;
    std::vector<SampleStation> stationsOf(long long bigbookid) const;
    std::optional<SampleStation> station(long long bookid) const;
    // Chapters are generated on demand (lists may be long).
    std::vector<SampleChapter> chaptersOf(long long bookid) const;
    // Chapter `partnumber` (1-based) of a station, as chaptersOf lists it.
    SampleChapter chapterAt(long long bookid, int partnumber) const;

    // Users; moderators hold rights ("getrolefunction").
    const std::vector<SampleUser>& users() const { return users_; }
    const SampleUser* user(long long userid) const;
    // The rights of a user: elements with "functionno", "roleid", "functionid", "functiontype",
    // "name", "communitysectionid", "communityid"; empty for everybody but the moderators. A right
    // counts in its community ("communityid" 0: in every one), in its circle or, with
    // "communitysectionid" 0, in all the community's circles.
    nlohmann::json rightsOf(long long userid) const;
    // The sample moderators: the first user holds every right in every community, the second marks
    // boutique only, in the wallpaper board.
    long long chiefModeratorId() const { return users_.at(0).userid; }
    long long boutiqueModeratorId() const { return users_.at(1).userid; }

    // Circles, and the topics and replies the community starts with (reply dictionaries as the
    // server sends them, with "replyList" of nested replies). Praisers are user ids.
    const std::vector<SampleCircle>& circles() const { return circles_; }
    struct SeedTopic {
        nlohmann::json topic;
        std::vector<nlohmann::json> replies;
        std::vector<long long> praisers;
    };
    std::vector<SeedTopic> seedTopics() const;

    // The advertisement group's entries for a platform ("2" phone, "3" iPad), each an object with
    // "id", "cornermark", "targetargument", "targetmethod" (some as text, as the server has always
    // sent some), "imageurl", "starttime", "endtime", "title", "name", "width", "height",
    // "lastpartname". Addresses are relative paths. An unknown group has no entries. The shelf's
    // group "52" has two comics and a native-ad slot, then a slot of the second ad network
    // ("bd|001") and an entry whose "endtime" is past.
    nlohmann::json advertisementGroup(const std::string& groupId, const std::string& platformType) const;
    static std::vector<std::string> advertisementGroupIds();

    // The bullet comments a page starts with ({"id", "content", "color", "userid", "createtime"}),
    // between 0 and 8, chosen by the page id.
    nlohmann::json seedBulletComments(const std::string& pageid) const;
    static const std::vector<std::string>& bulletColors();

    const std::vector<SampleStickerPack>& stickerPacks() const { return stickerPacks_; }

    // The rankings, specials and book lists over these comics.
    const SampleLists& lists() const { return lists_; }
    // The name of the newest chapter of the comic's first station, as comic lists give it; empty
    // for some running comics, as the server sends for a list whose newest chapter it lacks.
    std::string lastPartNameOf(const SampleComic& comic) const;

    // "http://<host>/<path>" for a relative path; an absolute address stays as it is.
    static std::string absoluteUrl(const std::string& host, const std::string& path);
    // "yyyy-MM-dd HH:mm:ss" in UTC+8 of seconds since 1970.
    static std::string timeText(long long secondsSince1970);

    // The number of source stations of the comic at `index` (0-based), and whether its stations
    // have long chapter lists.
    int stationCountOf(long long index) const;
    bool hasLongChapterLists(long long index) const;

private:
    // The number of comics advertisements and review topics choose from.
    std::size_t namedComics() const;

    CatalogueShape shape_;
    std::vector<SampleComic> comics_;
    std::vector<SampleUser> users_;
    std::vector<SampleCircle> circles_;
    std::vector<SampleStickerPack> stickerPacks_;
    SampleLists lists_;
};

// A deterministic number of a seed (splitmix64), for choices in generated data.
unsigned long long sampleMix(unsigned long long seed);

}  // namespace apiserver
