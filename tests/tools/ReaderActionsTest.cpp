// The stand-in server's page lists ("comicsread_v3", sealed) in the reader's and the download
// engine's forms, the chapter lists' strip marker, and the page pictures the lists name.
#include <cctype>
#include <set>

#include "platform/foundation/DecimalText.h"
#include "platform/graphics/ImageCodec.h"
#include "tests/tools/ServerFixture.h"
#include "tools/apiserver/CatalogueActions.h"
#include "tools/apiserver/ComicDetailActions.h"
#include "tools/apiserver/PagePainter.h"
#include "tools/apiserver/ReaderActions.h"
#include "tools/apiserver/ReaderCatalogue.h"
#include "tools/apiserver/SealedEnvelope.h"

namespace {
using apiserver::DeviceSession;
using apiserver::PagePainter;
using apiserver::ReaderCatalogue;
using apiserver::SampleCatalogue;
using apiserver::SealedEnvelope;
using Json = nlohmann::json;
using toolstest::ServerFixture;

using toolstest::kIv;
using toolstest::kKey;

// Percent-escapes every byte but letters, digits and "-._~", as the clients escape values.
std::string escapedAll(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// A sealed reply: its code and message, and its "info" opened.
struct SealedReply {
    int code = 0;
    std::string message;
    Json info;
};

// How long a request of these tests may take: the server paints a page picture on first asking (the
// long strip is 800 × 20000), which on a loaded machine takes far longer than alone.
constexpr double kRequestTimeout = 120;

class ReaderActionsTest : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        server.sessions().put(DeviceSession{"6F9619FF-8B86-D011-B42D-00C04FC964FF", kKey, kIv, "tok-1"});
    }

    // POSTs `plainBody` sealed to the action, as both clients do: the envelope percent-escaped,
    // under the form content type (the client's default for a POST body).
    SealedReply callSealed(const std::string& action, const std::string& plainBody) {
        platform::net::HttpRequest request(server.baseUrl() + "comic_v2/" + action + "?channelId=AppStore&token=tok-1", "POST");
        request.body = escapedAll(SealedEnvelope::seal(plainBody, kKey, kIv));
        request.setHeader("Content-Type", "application/x-www-form-urlencoded");
        request.timeoutSeconds = kRequestTimeout;
        auto result = client->sendSynchronously(request);
        SealedReply reply;
        if (!result.succeeded() || result.response.status != 200) {
            ADD_FAILURE() << "status " << result.response.status;
            return reply;
        }
        const Json envelope = ServerFixture::json(result);
        reply.code = envelope.value("code", 0);
        reply.message = envelope.value("code_msg", "");
        if (reply.code == 200 && envelope["info"].is_string() && !envelope["info"].get<std::string>().empty()) {
            auto opened = SealedEnvelope::open(envelope["info"].get<std::string>(), kKey, kIv);
            if (opened) reply.info = Json::parse(*opened, nullptr, false);
        }
        return reply;
    }

    Json pageList(const Json& body) { return callSealed("comicsread_v3", body.dump()).info; }

    // The chapters of a station's chapter list by chapter number, and the whole list reply.
    Json chapterList(long long bookid) { return callSealed("partlistbybook_v3", Json{{"bookid", std::to_string(bookid)}}.dump()).info; }

    platform::net::HttpResult fetch(const std::string& url, const std::string& referer = {}) {
        platform::net::HttpRequest request(url, "GET");
        if (!referer.empty()) request.setHeader("Referer", referer);
        request.timeoutSeconds = kRequestTimeout;
        return client->sendSynchronously(request);
    }

    // The page's entry of its chapter's list.
    Json pageEntry(long long bookid, long long partid, int pageNumber) {
        Json list = pageList({{"bookid", std::to_string(bookid)}, {"partid", std::to_string(partid)}, {"partVersion", "1"}});
        if (!list.is_array() || static_cast<int>(list.size()) < pageNumber) return nullptr;
        return list[static_cast<std::size_t>(pageNumber - 1)];
    }

    SampleCatalogue catalogue;  // the shape the server serves
};

long long chapterOf(long long bookid, int n) { return bookid * 100000 + n; }

// The digits a decoded page shows at its number's copy `offset` pixels down: each segment read as
// dark or light at its centre, matched against the digit patterns (-1 for no digit).
std::string shownNumber(const platform::Image& image, int pageNumberDigits, int offset = 0) {
    std::string shown;
    // The cells of a number with as many digits as the expected one.
    const int sample = pageNumberDigits == 1 ? 8 : pageNumberDigits == 2 ? 88 : 888;
    for (const auto& cell : PagePainter::digitCells(image.pixelWidth(), sample)) {
        unsigned lit = 0;
        auto parts = PagePainter::segments(cell);
        for (unsigned s = 0; s < 7; ++s) {
            const auto& r = parts[s];
            if (image.colorAt(r.x + r.width / 2, offset + r.y + r.height / 2).red < 0.4) lit |= 1u << s;
        }
        char digit = '?';
        for (int d = 0; d <= 9; ++d)
            if (PagePainter::segmentMask(d) == lit) digit = static_cast<char>('0' + d);
        shown += digit;
    }
    return shown;
}

// Every chapter's list holds one page per page of the chapter list's count, but every fifth
// chapter's, which is 2 shorter; each page names an absolute picture address on the host the client
// used, the chapter's source address as the referer, and a decimal page id of its own.
TEST_F(ReaderActionsTest, PageListsFollowTheChapterListCounts) {
    const long long bookid = catalogue.comics().front().bookIds.front();
    const Json chapters = chapterList(bookid);
    ASSERT_TRUE(chapters["bookPartList"].is_array());
    std::set<std::string> pageids;
    int checked = 0;
    for (const Json& chapter : chapters["bookPartList"]) {
        const int number = chapter["partnumber"].get<int>();
        if (number > 11) continue;
        SCOPED_TRACE(number);
        const Json list = pageList({{"bookid", std::to_string(bookid)},
                                    {"partid", std::to_string(chapter["part_id"].get<long long>())},
                                    {"partVersion", chapters["partVersion"]}});
        ASSERT_TRUE(list.is_array());
        const int total = chapter["totalpage"].get<int>();
        EXPECT_EQ(static_cast<int>(list.size()), number % 5 == 0 ? total - 2 : total);
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Json& page = list[i];
            EXPECT_EQ(page["referer"], chapter["sourceparturl"]);
            const std::string url = page["imgurl"].get<std::string>();
            EXPECT_TRUE(url.starts_with(server.baseUrl() + "images/page/")) << url;
            EXPECT_TRUE(url.ends_with("/" + std::to_string(i + 1) + ".jpg")) << url;
            ASSERT_TRUE(page["pageid"].is_string());
            EXPECT_TRUE(platform::decimalValue(page["pageid"].get<std::string>()).has_value());
            EXPECT_TRUE(pageids.insert(page["pageid"].get<std::string>()).second) << "page ids repeat";
        }
        ++checked;
    }
    EXPECT_EQ(checked, 11);
}

// The reader sends compact JSON with "partVersion"; the download engine sends pretty-printed JSON
// with "partversion" and an escaped chapter address that can make the form body longer than the
// 8 KB a form body may otherwise have. Ids may come as texts or numbers. All get the same list.
TEST_F(ReaderActionsTest, TheReadersAndTheEnginesBodiesGetTheSameList) {
    const long long bookid = catalogue.comics().front().bookIds.front();
    const long long partid = chapterOf(bookid, 3);
    const Json expected = pageList({{"bookid", std::to_string(bookid)}, {"partid", std::to_string(partid)}, {"partVersion", "1"}});
    ASSERT_TRUE(expected.is_array());
    ASSERT_FALSE(expected.empty());

    const std::string longAddress = escapedAll("http://source1.example/" + std::string(7000, 'a') + "?x=1&y=/2");
    struct Case {
        const char* name;
        std::string body;
    } cases[] = {
        {"reader, without address", Json{{"bookid", std::to_string(bookid)}, {"partid", std::to_string(partid)}, {"partVersion", "7"}}.dump()},
        {"engine, pretty", Json{{"bookid", std::to_string(bookid)}, {"partid", std::to_string(partid)},
                                {"parturl", escapedAll("http://source1.example/200001/3.html")}, {"partversion", "1"}}.dump(4)},
        {"engine, body over 8 KB", Json{{"bookid", std::to_string(bookid)}, {"partid", std::to_string(partid)},
                                        {"parturl", longAddress}, {"partversion", "1"}}.dump(4)},
        {"numbers", Json{{"bookid", bookid}, {"partid", partid}}.dump()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SealedReply reply = callSealed("comicsread_v3", c.body);
        EXPECT_EQ(reply.code, 200);
        EXPECT_EQ(reply.info, expected);
    }
    EXPECT_GT(escapedAll(SealedEnvelope::seal(cases[2].body, kKey, kIv)).size(), 8192u);
}

TEST_F(ReaderActionsTest, BadIdsAre400AndUnknownChaptersAnEmptyList) {
    const long long bookid = catalogue.comics().front().bookIds.front();
    const long long otherBook = catalogue.comics()[2].bookIds.front();
    const int chapterCount = catalogue.station(bookid)->chapterCount;
    struct Case {
        const char* name;
        Json body;
        int code;
        bool emptyList;
    } cases[] = {
        {"book id with letters", {{"bookid", "2000O1"}, {"partid", std::to_string(chapterOf(bookid, 1))}}, 400, false},
        {"chapter id signed", {{"bookid", std::to_string(bookid)}, {"partid", "-1"}}, 400, false},
        {"chapter id empty", {{"bookid", std::to_string(bookid)}, {"partid", ""}}, 400, false},
        {"chapter id fractional", {{"bookid", std::to_string(bookid)}, {"partid", 1.5}}, 400, false},
        {"chapter id missing", {{"bookid", std::to_string(bookid)}}, 400, false},
        {"body not an object", Json::array({bookid, chapterOf(bookid, 1)}), 400, false},
        {"chapter of another book", {{"bookid", std::to_string(otherBook)}, {"partid", std::to_string(chapterOf(bookid, 1))}}, 200, true},
        {"chapter past the last", {{"bookid", std::to_string(bookid)}, {"partid", std::to_string(chapterOf(bookid, chapterCount + 1))}}, 200, true},
        {"chapter 0", {{"bookid", std::to_string(bookid)}, {"partid", std::to_string(chapterOf(bookid, 0))}}, 200, true},
        {"unknown book", {{"bookid", "999999999"}, {"partid", "99999999900001"}}, 200, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SealedReply reply = callSealed("comicsread_v3", c.body.dump());
        EXPECT_EQ(reply.code, c.code);
        if (c.code == 400) {
            EXPECT_EQ(reply.message, "参数错误");
        }
        if (c.emptyList) {
            EXPECT_EQ(reply.info, Json::array());
        }
    }
}

// A chapter published after the list was made has pages too.
TEST_F(ReaderActionsTest, PublishedChaptersHavePageLists) {
    auto detail = apiserver::installComicDetailActions(server, apiserver::installCatalogueActions(server));
    const long long bookid = catalogue.comics().front().bookIds.front();
    const int count = catalogue.station(bookid)->chapterCount;
    const Json body{{"bookid", std::to_string(bookid)}, {"partid", std::to_string(chapterOf(bookid, count + 1))}};
    EXPECT_EQ(pageList(body), Json::array());
    ASSERT_TRUE(detail->publishChapters(bookid, 1, "2026-03-15 08:00:00"));
    EXPECT_FALSE(pageList(body).empty());
}

TEST_F(ReaderActionsTest, StripComicsCarrySizeType4OnceAsText) {
    const auto strips = ReaderCatalogue::stripComics(catalogue);
    ASSERT_GE(strips.size(), 3u);
    int asText = 0;
    for (long long comic : strips) {
        for (long long bookid : catalogue.comic(comic)->bookIds) {
            SCOPED_TRACE(bookid);
            const Json sizeType = chapterList(bookid)["sizetype"];
            if (sizeType.is_string()) ++asText;
            EXPECT_TRUE(sizeType == Json(4) || sizeType == Json("4")) << sizeType;
        }
    }
    EXPECT_EQ(asText, 1);
    for (const auto& comic : catalogue.comics()) {
        if (ReaderCatalogue::isStripComic(catalogue, comic.bigbookid)) continue;
        EXPECT_FALSE(chapterList(comic.bookIds.front()).contains("sizetype")) << comic.bigbookid;
    }
}

// The pictures of the lists: the sizes and formats of plain pages, spreads, strips and the long
// strip, each showing its page number (also further down a tall strip).
TEST_F(ReaderActionsTest, PagePicturesHaveTheirSizesAndShowTheirNumbers) {
    const long long plainBook = catalogue.comics().front().bookIds.front();
    const long long stripBook = catalogue.comic(ReaderCatalogue::stripComics(catalogue).front())->bookIds.front();
    const auto longStrip = ReaderCatalogue::longStripPage(catalogue);
    ASSERT_TRUE(longStrip.has_value());
    struct Case {
        long long bookid;
        long long partid;
        int page;
        int width;
        int height;
        platform::ImageCodec::Format format;
    } cases[] = {
        {plainBook, chapterOf(plainBook, 1), 1, 750, 1100, platform::ImageCodec::Format::JPEG},
        {plainBook, chapterOf(plainBook, 1), 12, 1500, 1000, platform::ImageCodec::Format::JPEG},
        {plainBook, chapterOf(plainBook, 6), 13, 750, 1100, platform::ImageCodec::Format::JPEG},
        {stripBook, chapterOf(stripBook, 2), 7, 750, 2400, platform::ImageCodec::Format::PNG},
        {longStrip->bookid, longStrip->partid, longStrip->pageNumber, 800, 20000, platform::ImageCodec::Format::PNG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.partid) + " page " + std::to_string(c.page));
        const Json entry = pageEntry(c.bookid, c.partid, c.page);
        ASSERT_TRUE(entry.is_object());
        auto result = fetch(entry["imgurl"].get<std::string>(), entry["referer"].get<std::string>());
        ASSERT_TRUE(result.succeeded());
        ASSERT_EQ(result.response.status, 200);
        EXPECT_EQ(platform::ImageCodec::sniff(result.response.body), c.format);
        EXPECT_EQ(result.response.header("Content-Type"), c.format == platform::ImageCodec::Format::PNG ? "image/png" : "image/jpeg");
        auto decoded = platform::ImageCodec::decode(result.response.body);
        ASSERT_TRUE(decoded.ok()) << decoded.error;
        EXPECT_EQ(decoded.image.pixelWidth(), c.width);
        EXPECT_EQ(decoded.image.pixelHeight(), c.height);
        const std::string number = std::to_string(c.page);
        const int digits = static_cast<int>(number.size());
        EXPECT_EQ(shownNumber(decoded.image, digits), number);
        if (c.height > 2 * PagePainter::kNumberRepeat) {
            EXPECT_EQ(shownNumber(decoded.image, digits, PagePainter::kNumberRepeat * 7), number);
        }
    }
}

// Pictures are made once: the same page again, or the same page number of another chapter, gets
// the same bytes without a new picture being made.
TEST_F(ReaderActionsTest, PicturesAreGeneratedOnceAndKept) {
    auto detail = apiserver::installComicDetailActions(server, apiserver::installCatalogueActions(server));
    auto store = apiserver::installReaderActions(server, detail);
    const long long bookid = catalogue.comics().front().bookIds.front();
    const std::string first = pageEntry(bookid, chapterOf(bookid, 1), 2)["imgurl"];
    const std::string other = pageEntry(bookid, chapterOf(bookid, 3), 2)["imgurl"];
    auto a = fetch(first), b = fetch(first), c = fetch(other);
    ASSERT_EQ(a.response.status, 200);
    EXPECT_EQ(a.response.body, b.response.body);
    EXPECT_EQ(a.response.body, c.response.body);
    EXPECT_EQ(store->generatedCount(), 1u);
    const std::string third = pageEntry(bookid, chapterOf(bookid, 1), 3)["imgurl"];
    EXPECT_NE(fetch(third).response.body, a.response.body);
    EXPECT_EQ(store->generatedCount(), 2u);
}

// The second station of a comic with several stations wants the listed referer; other stations
// take any or none.
TEST_F(ReaderActionsTest, RefererStationsAnswer403WithoutTheListedReferer) {
    const auto stations = ReaderCatalogue::refererStations(catalogue);
    ASSERT_FALSE(stations.empty());
    const long long guarded = stations.front();
    const auto station = catalogue.station(guarded);
    ASSERT_TRUE(station.has_value());
    ASSERT_EQ(station->sourceIndex, 1);
    const long long open = catalogue.comic(station->bigbookid)->bookIds.front();

    const Json guardedPage = pageEntry(guarded, chapterOf(guarded, 1), 1);
    const Json openPage = pageEntry(open, chapterOf(open, 1), 1);
    const std::string listed = guardedPage["referer"];
    ASSERT_FALSE(listed.empty());
    struct Case {
        const Json& page;
        std::string referer;
        long status;
    } cases[] = {
        {guardedPage, "", 403},
        {guardedPage, openPage["referer"].get<std::string>(), 403},
        {guardedPage, listed + "x", 403},
        {guardedPage, listed, 200},
        {openPage, "", 200},
        {openPage, "http://elsewhere.example/", 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page["imgurl"].get<std::string>() + " referer " + c.referer);
        EXPECT_EQ(fetch(c.page["imgurl"].get<std::string>(), c.referer).response.status, c.status);
    }
}

// The HTML page comes with 200, but no picture decoder takes it.
TEST_F(ReaderActionsTest, TheHtmlPageAnswers200WithAnHtmlBody) {
    const auto page = ReaderCatalogue::htmlPage(catalogue);
    ASSERT_TRUE(page.has_value());
    const Json entry = pageEntry(page->bookid, page->partid, page->pageNumber);
    ASSERT_TRUE(entry.is_object());
    auto result = fetch(entry["imgurl"].get<std::string>(), entry["referer"].get<std::string>());
    ASSERT_EQ(result.response.status, 200);
    EXPECT_TRUE(result.response.header("Content-Type").starts_with("text/html"));
    EXPECT_TRUE(result.response.body.starts_with("<!DOCTYPE html>"));
    EXPECT_EQ(platform::ImageCodec::sniff(result.response.body), platform::ImageCodec::Format::Unknown);
    EXPECT_FALSE(platform::ImageCodec::decode(result.response.body).ok());
    // Its neighbours are pictures.
    const Json next = pageEntry(page->bookid, page->partid, page->pageNumber + 1);
    EXPECT_EQ(platform::ImageCodec::sniff(fetch(next["imgurl"].get<std::string>()).response.body),
              platform::ImageCodec::Format::JPEG);
}

// Asked without the network: only the late station's pictures carry the delay.
TEST_F(ReaderActionsTest, OnlyTheLateStationsPicturesComeLate) {
    const auto late = ReaderCatalogue::lateStation(catalogue);
    ASSERT_TRUE(late.has_value());
    const long long onTime = catalogue.comics().front().bookIds.front();
    auto delayOf = [&](long long bookid) {
        apiserver::ApiRequest request;
        request.method = "GET";
        request.path = "/images/page/" + std::to_string(bookid) + "/" + std::to_string(chapterOf(bookid, 1)) + "/1.jpg";
        auto reply = server.answer(request);
        EXPECT_EQ(reply.status, 200);
        return reply.delaySeconds;
    };
    EXPECT_EQ(delayOf(*late), ReaderCatalogue::kLateSeconds);
    EXPECT_EQ(delayOf(onTime), 0.0);
}

TEST_F(ReaderActionsTest, AddressesNoListNamesAre404) {
    const long long bookid = catalogue.comics().front().bookIds.front();
    const long long fifth = chapterOf(bookid, 5);
    const int fifthTotal = 12 + 5 % 7;
    const std::string base = "images/page/" + std::to_string(bookid) + "/";
    struct Case {
        std::string path;
        long status;
    } cases[] = {
        {base + std::to_string(chapterOf(bookid, 1)) + "/1.jpg", 200},
        {base + std::to_string(chapterOf(bookid, 1)) + "/1.png", 404},
        {base + std::to_string(chapterOf(bookid, 1)) + "/1", 404},
        {base + std::to_string(chapterOf(bookid, 1)) + "/0.jpg", 404},
        {base + std::to_string(fifth) + "/" + std::to_string(fifthTotal - 2) + ".jpg", 200},
        {base + std::to_string(fifth) + "/" + std::to_string(fifthTotal - 1) + ".jpg", 404},
        {base + std::to_string(chapterOf(bookid + 1, 1)) + "/1.jpg", 404},
        {base + "x/1.jpg", 404},
        {base + std::to_string(chapterOf(bookid, 1)) + "/1.jpg/2", 404},
        {"images/page/", 404},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(send(c.path).response.status, c.status);
    }
}

// The download benchmark's shape: every chapter lists 30 pages, the fifth too; its JPEG pages keep
// their pixel sizes and the numbers they show, but weigh 150 to 400 KB each.
TEST_F(ReaderActionsTest, TheBenchShapeListsThirtyHeavyPagesPerChapter) {
    apiserver::installCatalogueActions(server, apiserver::CatalogueShape::downloadBench());
    const long long bookid = catalogue.comics().front().bookIds.front();
    struct Case {
        int chapter;
        int page;
        int width;
        int height;
    } cases[] = {{1, 1, 750, 1100}, {5, 4, 1500, 1000}, {10, 30, 750, 1100}, {3, 17, 750, 1100}};
    for (const Case& c : cases) {
        SCOPED_TRACE("chapter " + std::to_string(c.chapter) + " page " + std::to_string(c.page));
        const Json list = pageList({{"bookid", std::to_string(bookid)}, {"partid", std::to_string(chapterOf(bookid, c.chapter))}});
        ASSERT_TRUE(list.is_array());
        EXPECT_EQ(list.size(), 30u);
        auto result = fetch(list[static_cast<std::size_t>(c.page - 1)]["imgurl"].get<std::string>());
        ASSERT_EQ(result.response.status, 200);
        EXPECT_GE(result.response.body.size(), 150u * 1024u);
        EXPECT_LE(result.response.body.size(), 400u * 1024u);
        auto decoded = platform::ImageCodec::decode(result.response.body);
        ASSERT_TRUE(decoded.ok()) << decoded.error;
        EXPECT_EQ(decoded.image.pixelWidth(), c.width);
        EXPECT_EQ(decoded.image.pixelHeight(), c.height);
        const std::string number = std::to_string(c.page);
        EXPECT_EQ(shownNumber(decoded.image, static_cast<int>(number.size())), number);
    }
}

// Shapes too small for a special page have none, and asking about them is safe.
TEST(ReaderCatalogueTest, SmallShapesHaveNoSpecialPages) {
    apiserver::CatalogueShape shape;
    shape.comicCount = 2;
    const SampleCatalogue small(shape);
    EXPECT_TRUE(ReaderCatalogue::stripComics(small).empty());
    EXPECT_FALSE(ReaderCatalogue::htmlPage(small).has_value());
    EXPECT_FALSE(ReaderCatalogue::lateStation(small).has_value());
    EXPECT_FALSE(ReaderCatalogue::longStripPage(small).has_value());
    EXPECT_EQ(ReaderCatalogue::refererStations(small), (std::vector<long long>{small.comics()[1].bookIds[1]}));
}

}  // namespace
