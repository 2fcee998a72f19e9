// The comic lists of the stand-in server over HTTP: the cards of rankings, specials and book
// lists, the content blocks of their pages and their pictures, their comics page by page, and the
// search by title or author.
#include <set>

#include "tests/tools/ServerFixture.h"
#include "tools/apiserver/SampleCatalogue.h"
#include "tools/apiserver/SealedEnvelope.h"

namespace {
using apiserver::DeviceSession;
using apiserver::SampleCatalogue;
using apiserver::SampleLists;
using apiserver::SealedEnvelope;
using Json = nlohmann::json;
using toolstest::ServerFixture;

using toolstest::kIv;
using toolstest::kKey;

// Reads the list and search actions over HTTP and holds their answers against a SampleCatalogue of
// the test's own, so both sides must be built from the same sample data. get() and comicList()
// send the plain and the sealed requests, and both hand the result to read(), which brings them to
// one Reply form. The sealed path depends on the session SetUp registers, whose token, key and IV
// comicList() uses again. Picture addresses found in replies are fetched from the same server and
// judged by the size in their PNG header.
class ComicListActionsTest : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        server.sessions().put(DeviceSession{"device-1", kKey, kIv, "tok-1"});
    }

    // A code left at 0 means that the transfer failed; info is then null.
    struct Reply {
        int code = 0;
        std::string message;
        Json info;
    };

    // A plain GET of the action with a query already escaped.
    Reply get(const std::string& action, const std::string& query) {
        // The query is pasted in as it stands, so callers must percent-escape characters such as
        // '&' and '+' themselves.
        return read(send("comic/" + action + "?" + query), false);
    }

    // A page of "comicsfilterlist_v2", sealed as the application sends it.
    Reply comicList(const Json& body) {
        return read(send("comic_v2/comicsfilterlist_v2?token=tok-1", "POST", SealedEnvelope::seal(body.dump(), kKey, kIv)),
                    true);
    }

    Reply read(const platform::net::HttpResult& result, bool sealed) {
        Reply out;
        if (!result.succeeded()) return out;
        Json envelope = json(result);
        out.code = envelope.value("code", 0);
        out.message = envelope.value("code_msg", "");
        out.info = envelope["info"];
        // Refusals come with a plain info even from a sealed action, so only a 200 is opened. If
        // opening fails, info becomes null and the checks on its content fail.
        if (sealed && out.code == 200)
            out.info = Json::parse(SealedEnvelope::open(out.info.get<std::string>(), kKey, kIv).value_or("null"));
        return out;
    }

    // The width and height a PNG file gives in its header, or (0, 0).
    static std::pair<int, int> pngSize(const std::string& bytes) {
        // A PNG starts with an 8-byte signature, then 4 bytes of chunk length and 4 of chunk type;
        // width and height follow at 16 and 20, so 24 bytes are needed. "PNG" stands at offset 1,
        // after a byte that is not ASCII.
        if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {0, 0};
        // Reads a big-endian 32-bit number. The casts matter where char is signed: 700 is stored
        // as 00 00 02 BC, giving 512 + 188, but BC taken as a signed char would be -68 and spoil
        // the upper bits.
        auto at = [&](std::size_t i) {
            return (static_cast<unsigned char>(bytes[i]) << 24) | (static_cast<unsigned char>(bytes[i + 1]) << 16) |
                   (static_cast<unsigned char>(bytes[i + 2]) << 8) | static_cast<unsigned char>(bytes[i + 3]);
        };
        return {at(16), at(20)};
    }

    // The picture at an absolute address this server gave.
    std::pair<int, int> pictureSize(const std::string& url) {
        const std::string base = server.baseUrl();
        // An address outside this server gives (0, 0) without being fetched, so a size check also
        // proves that the address leads back here. The base is cut off because send() takes a path
        // relative to it.
        if (url.rfind(base, 0) != 0) return {0, 0};
        auto result = send(url.substr(base.size()));
        if (!result.succeeded() || result.response.status != 200) return {0, 0};
        return pngSize(result.response.body);
    }

    // GoogleTest makes a new fixture object for each test, so this catalogue is built anew every
    // time and is not the server's own object.
    const SampleCatalogue catalogue;
};

TEST_F(ComicListActionsTest, CardsOfEachKindComeInPositionOrderWithTheirCovers) {
    struct Case {
        const char* retype;
        long long firstId;
        long long lastId;
    };
    // Both ids of a range belong to it, hence the + 1 in the count below.
    const Case cases[] = {
        {"1", SampleLists::kFirstRankingId, SampleLists::kLastRankingId},
        {"2", SampleLists::kFirstSpecialId, SampleLists::kLastSpecialId},
        {"3", SampleLists::kFirstBookListId, SampleLists::kLastBookListId},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.retype);
        Reply reply = get("recommendspecial_sb", std::string("retype=") + c.retype + "&system=2");
        ASSERT_EQ(reply.code, 200);
        const Json& specials = reply.info["specials"];
        ASSERT_TRUE(specials.is_array());
        ASSERT_EQ(static_cast<long long>(specials.size()), c.lastId - c.firstId + 1);
        std::set<std::string> names;
        for (std::size_t i = 0; i < specials.size(); ++i) {
            const Json& card = specials[i];
            // Ids and positions both run without gaps, but positions start at 1: the card at index
            // 0 has the first id and position 1.
            EXPECT_EQ(card["specialid"], c.firstId + static_cast<long long>(i));
            EXPECT_EQ(card["position"], static_cast<long long>(i) + 1);
            ASSERT_TRUE(card["name"].is_string());
            names.insert(card["name"].get<std::string>());
            EXPECT_FALSE(card["description"].get<std::string>().empty());
            EXPECT_NE(pictureSize(card["coverurl"].get<std::string>()).first, 0) << card["coverurl"];
        }
        // The set drops duplicates, so equal sizes mean that no two cards of a kind share a name.
        EXPECT_EQ(names.size(), specials.size());
    }
    // Another kind has no lists; a kind that is no number is refused.
    EXPECT_EQ(get("recommendspecial_sb", "retype=4").info["specials"], Json::array());
    for (const char* query : {"retype=two", "retype=-1", "system=2"}) {
        SCOPED_TRACE(query);
        Reply refused = get("recommendspecial_sb", query);
        EXPECT_EQ(refused.code, 400);
        EXPECT_EQ(refused.message, "参数错误");
    }
}

TEST_F(ComicListActionsTest, SpecialsHaveTwoOrThreeBlocksLeadingToComicsListsAndRankings) {
    for (long long id = SampleLists::kFirstSpecialId; id <= SampleLists::kLastSpecialId; ++id) {
        SCOPED_TRACE(id);
        Reply reply = get("specialdesc", "specialid=" + std::to_string(id));
        ASSERT_EQ(reply.code, 200);
        const Json& blocks = reply.info["specialdescription"];
        ASSERT_TRUE(blocks.is_array());
        // These must be ASSERTs: blocks[0] is read below, and indexing a const JSON array past its
        // end is undefined.
        ASSERT_GE(blocks.size(), 2u);
        ASSERT_LE(blocks.size(), 3u);
        for (const char* key : {"title", "description", "coverurl", "targetargument"})
            EXPECT_TRUE(blocks[0][key].is_string()) << key;
        // Only the first block, the header, has a fixed picture size; for the others it is enough
        // that a picture is there.
        EXPECT_EQ(pictureSize(blocks[0]["coverurl"].get<std::string>()), std::make_pair(700, 350));
        for (const Json& block : blocks) {
            const std::string argument = block["targetargument"].get<std::string>();
            // The method decides how the argument is to be read: a comic's id, a list's id, or a
            // list's id and kind joined by a bar.
            switch (block["targetmethod"].get<int>()) {
                case 4:  // a comic of the special
                    EXPECT_NE(catalogue.comic(std::stoll(argument)), nullptr) << argument;
                    break;
                case 9: {  // a book list, "id|3"
                    // For an argument such as "12|3", the part before the bar is the list's id and
                    // the rest, "|3", is the kind. The bar has to be found first, as the substr()
                    // below would throw on npos.
                    const auto bar = argument.find('|');
                    ASSERT_NE(bar, std::string::npos);
                    EXPECT_EQ(argument.substr(bar), "|3");
                    const auto* list = catalogue.lists().find(std::stoll(argument.substr(0, bar)));
                    ASSERT_NE(list, nullptr);
                    EXPECT_EQ(list->retype, SampleLists::kBookListKind);
                    break;
                }
                // Any kind of list will do here; the argument is a bare id without a kind.
                case 3:  // a comic list
                    EXPECT_NE(catalogue.lists().find(std::stoll(argument)), nullptr) << argument;
                    break;
                default:
                    // A target of another kind fails the test but does not end it, so the
                    // remaining blocks are still checked.
                    ADD_FAILURE() << block;
            }
            EXPECT_GT(pictureSize(block["coverurl"].get<std::string>()).first, 0);
        }
    }
    // Across the specials every kind of target is used.
    std::set<int> methods;
    // Asked of the catalogue and not of the server, because one special has at most three blocks
    // and need not use every kind of target.
    for (const auto* special : catalogue.lists().ofKind(SampleLists::kSpecialKind))
        for (const auto& block : special->blocks) methods.insert(block.targetmethod);
    EXPECT_EQ(methods, (std::set<int>{3, 4, 9}));
}

TEST_F(ComicListActionsTest, BookListsHaveOneHeaderBlockAndOtherIdsNone) {
    for (long long id = SampleLists::kFirstBookListId; id <= SampleLists::kLastBookListId; ++id) {
        SCOPED_TRACE(id);
        // Copied on purpose: get() returns a temporary Reply, and a reference into its info would
        // dangle after this statement.
        const Json blocks = get("specialdesc", "specialid=" + std::to_string(id)).info["specialdescription"];
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_GT(pictureSize(blocks[0]["coverurl"].get<std::string>()).first, 0);
    }
    // A well-formed id without blocks is no error: the answer is 200 with an empty array, unlike
    // the malformed ids below, which get 400.
    for (const char* unknown : {"999", "0", "6"}) {
        SCOPED_TRACE(unknown);
        Reply reply = get("specialdesc", std::string("specialid=") + unknown);
        EXPECT_EQ(reply.code, 200);
        EXPECT_EQ(reply.info["specialdescription"], Json::array());
    }
    // "1.0" is refused although its value is whole: an id has to be written in digits alone.
    for (const char* query : {"specialid=1x", "specialid=", "specialid=-1", "specialid=1.0", ""}) {
        SCOPED_TRACE(query);
        Reply refused = get("specialdesc", query);
        EXPECT_EQ(refused.code, 400);
        EXPECT_EQ(refused.message, "参数错误");
    }
}

TEST_F(ComicListActionsTest, ListComicsComePageByPageWithEveryKeyTheScreensRead) {
    struct Case {
        const char* name;
        // Kept as JSON so that a case can send the id as a number or as text; the action has to
        // take both.
        Json special;
        std::size_t expected;  // comics over all pages
    };
    const Case cases[] = {
        {"special of the paging word", SampleLists::kLongSpecialId, SampleLists::kLongListComics},
        {"ranking of the most popular, id as text", std::to_string(SampleLists::kLongRankingId), SampleLists::kLongListComics},
        {"full book list", SampleLists::kFullBookListId, SampleLists::kMaxBookListComics},
        {"book list of odd names", SampleLists::kOddNamesBookListId, 28},
        {"unknown list", 999, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<long long> ids;
        std::vector<std::size_t> sizes;
        // Always five pages, even past the end of the list: a page beyond it must still be 200
        // with an empty array. Five pages of 20 also limit a case to 100 comics.
        for (int pageno = 1; pageno <= 5; ++pageno) {
            Reply reply = comicList({{"special", c.special}, {"pageno", std::to_string(pageno)}, {"pagesize", "20"},
                                     {"channel", "AppStore"}});
            ASSERT_EQ(reply.code, 200);
            const Json& rows = reply.info["comicsList"];
            ASSERT_TRUE(rows.is_array());
            sizes.push_back(rows.size());
            for (const Json& row : rows) {
                ids.push_back(row["bigbook_id"].get<long long>());
                for (const char* key : {"bigbook_name", "bigbook_author", "coverurl", "bigbookview", "lastpartname",
                                        "key_name", "subject_name"})
                    EXPECT_TRUE(row[key].is_string()) << key;
                // Comparing with the numbers also rejects a flag sent as text.
                EXPECT_TRUE(row["progresstype"] == 0 || row["progresstype"] == 1);
                EXPECT_TRUE(row["readernum"].is_number());
                const auto* comic = catalogue.comic(ids.back());
                ASSERT_NE(comic, nullptr);
                EXPECT_EQ(row["bigbook_name"], comic->name);
                // The row's flag is the reverse of the catalogue's: a finished comic has 1 in the
                // catalogue and 0 in the row.
                EXPECT_EQ(row["progresstype"], comic->progresstype == 1 ? 0 : 1);
            }
        }
        // Full pages of 20 and then the rest; no comic twice, and in the list's order.
        std::size_t left = c.expected;
        // Takes each page's share off the rest. The 28 comics of the odd names must come as 20, 8,
        // 0, 0, 0: left goes from 28 to 8 to 0 and stays there, so it never wraps below zero.
        for (std::size_t size : sizes) {
            EXPECT_EQ(size, std::min<std::size_t>(left, 20));
            left -= std::min<std::size_t>(left, 20);
        }
        EXPECT_EQ(std::set<long long>(ids.begin(), ids.end()).size(), ids.size());
        // dump() of a number gives bare digits, but of a text it would keep the quotes, on which
        // stoll() throws; so an id given as text is taken out with get().
        const auto* list = catalogue.lists().find(std::stoll(c.special.is_string() ? c.special.get<std::string>()
                                                                                 : c.special.dump()));
        // An unknown list has no entry in the catalogue, and its pages must then all be empty.
        EXPECT_EQ(ids, list ? list->comicIds : std::vector<long long>{});
    }
}

TEST_F(ComicListActionsTest, ListPagesAreCutToOneHundredAndBadArgumentsRefused) {
    // An outsized page size is cut down and not refused, so the whole list comes on the first
    // page.
    Reply whole = comicList({{"special", SampleLists::kLongSpecialId}, {"pageno", "1"}, {"pagesize", "1000"}});
    ASSERT_EQ(whole.code, 200);
    EXPECT_EQ(whole.info["comicsList"].size(), static_cast<std::size_t>(SampleLists::kLongListComics));
    Reply cut = comicList({{"special", SampleLists::kLongSpecialId}, {"pageno", "2"}, {"pagesize", "1000"}});
    ASSERT_EQ(cut.code, 200);
    EXPECT_TRUE(cut.info["comicsList"].empty());  // the second page of 100

    // Page numbers and page sizes start at 1, so a 0 in either is refused even where the list id
    // is well formed.
    const Json refused[] = {
        {{"special", "abc"}, {"pageno", "1"}},
        {{"special", ""}, {"pageno", "1"}},
        {{"special", -1}, {"pageno", "1"}},
        {{"special", "1.5"}},
        {{"special", 1}, {"pageno", "0"}},
        {{"special", 1}, {"pagesize", "0"}},
    };
    for (const Json& body : refused) {
        SCOPED_TRACE(body.dump());
        Reply reply = comicList(body);
        EXPECT_EQ(reply.code, 400);
        EXPECT_EQ(reply.message, "参数错误");
    }
    // Without "special" the action is still the hot list, in catalogue order.
    Reply hot = comicList({{"pageno", "1"}, {"pagesize", "20"}});
    ASSERT_EQ(hot.code, 200);
    ASSERT_EQ(hot.info["comicsList"].size(), 20u);
    EXPECT_EQ(hot.info["comicsList"][0]["bigbook_id"], SampleCatalogue::kFirstComicId);
}

TEST_F(ComicListActionsTest, SearchFindsTitlesAndAuthorsHoldingTheName) {
    struct Case {
        const char* name;
        // Left raw, '&' would end the name parameter and '+' would commonly be decoded as a space,
        // so they go as %26 and %2B; %40%40 is the "@@" between joined authors.
        std::string query;  // escaped as the client escapes it
        // -1 means that the count is not checked; the family name has no fixed number of hits.
        long long total;
        long long firstId;  // -1: not checked
    };
    const Case cases[] = {
        {"the paging word", "%E5%A5%87%E8%B0%AD", SampleCatalogue::kPagingComicCount, SampleCatalogue::kFirstPagingComicId},
        {"an ampersand", "A%26B", 1, SampleCatalogue::kAmpersandComicId},
        {"plus signs", "C%2B%2B", 1, SampleCatalogue::kPlusPlusComicId},
        {"an apostrophe", "Rock%27n", 1, SampleCatalogue::kApostropheComicId},
        {"the joined authors", "%E8%8B%8F%E5%8C%97%40%40%E5%A4%8F%E5%8D%97", SampleCatalogue::kAtAtAuthorComicCount,
         SampleCatalogue::kFirstAtAtAuthorComicId},
        {"a family name of an author", "%E6%9E%97", -1, SampleCatalogue::kFirstComicId},
        {"nothing holds it", "%E6%97%A0%E6%AD%A4%E4%B9%A6", 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reply reply = get("searchbookauthor", "name=" + c.query + "&type=2&pindex=0&psize=20&version=2");
        ASSERT_EQ(reply.code, 200);
        const Json& data = reply.info["data"];
        if (c.total >= 0) {
            EXPECT_EQ(data["totalcount"], c.total);
        }
        const Json& items = data["items"];
        ASSERT_TRUE(items.is_array());
        // The total counts all hits, not those of this page: 65 hits give 20 items here, a single
        // hit gives 1.
        EXPECT_EQ(items.size(), std::min<std::size_t>(data["totalcount"].get<std::size_t>(), 20));
        if (c.firstId >= 0) {
            ASSERT_FALSE(items.empty());
            EXPECT_EQ(items[0]["id"], c.firstId);
        }
        for (const Json& item : items) {
            const auto* comic = catalogue.comic(item["id"].get<long long>());
            ASSERT_NE(comic, nullptr);
            EXPECT_EQ(item["name"], comic->name);
            EXPECT_EQ(item["author"], comic->author);
            // Search rows name their keys differently from the list rows: "id", "name" and
            // "author" in place of the "bigbook_" forms.
            EXPECT_FALSE(item.contains("bigbook_id"));
            for (const char* key : {"coverurl", "bigbookview", "progresstype"}) EXPECT_TRUE(item.contains(key)) << key;
        }
    }
}

TEST_F(ComicListActionsTest, SearchPagesFromIndexZeroAndRefusesBadIndexes) {
    const std::string word = "name=%E5%A5%87%E8%B0%AD";
    std::vector<long long> ids;
    std::vector<std::size_t> sizes;
    // pindex counts from 0, whereas pageno of the comic lists counts from 1.
    for (int pindex = 0; pindex <= 4; ++pindex) {
        Reply reply = get("searchbookauthor", word + "&pindex=" + std::to_string(pindex) + "&psize=20");
        ASSERT_EQ(reply.code, 200);
        sizes.push_back(reply.info["data"]["items"].size());
        for (const Json& item : reply.info["data"]["items"]) ids.push_back(item["id"].get<long long>());
    }
    // 3 * 20 + 5 makes the 65 comics of the paging word; index 4 lies past the end and is answered
    // with no items, not refused.
    EXPECT_EQ(sizes, (std::vector<std::size_t>{20, 20, 20, 5, 0}));
    ASSERT_EQ(ids.size(), static_cast<std::size_t>(SampleCatalogue::kPagingComicCount));
    // The hits have consecutive ids, so this shows at once that none is missing, repeated or out
    // of order across the page borders.
    for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(ids[i], SampleCatalogue::kFirstPagingComicId + static_cast<long long>(i));

    EXPECT_EQ(get("searchbookauthor", word + "&pindex=0&psize=1000").info["data"]["items"].size(),
              static_cast<std::size_t>(SampleCatalogue::kPagingComicCount));
    // The long index still fits a signed 64-bit integer, but multiplied by a page size of 20 it no
    // longer would; it has to be refused before such an offset is used.
    for (const char* paging : {"&pindex=-1", "&pindex=one", "&psize=0", "&pindex=999999999999999999"}) {
        SCOPED_TRACE(paging);
        Reply refused = get("searchbookauthor", word + paging);
        EXPECT_EQ(refused.code, 400);
        EXPECT_EQ(refused.message, "参数错误");
    }
}

}  // namespace
