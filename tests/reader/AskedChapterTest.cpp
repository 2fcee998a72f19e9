// Every way the reading screen is asked for a chapter: what its strip, its page and its panel show,
// what it says, and which position it leaves stored. Offline the reading's list holds only the
// downloaded chapters, and a chapter the history or a link names may be missing from the cached
// list; the screen shows the chapter it was asked for, or says why its pages don't come, and never
// shows another chapter's pages under that name. A position is stored only for a chapter shown.
#include "core/store/DBOperator_bigbook_readpart.h"
#include "core/store/DBOperator_read_history.h"
#include "core/store/ReadHistoryWriter.h"
#include "platform/device/NetworkLink.h"
#include "reader/panels/PortraintSetupView.h"
#include "reader/state/PartUrlListRequest.h"
#include "reader/views/BookReaderInfoView.h"
#include "reader/views/DirurePortraintCell.h"
#include "tests/reader/ReadingScreenFixture.h"

namespace readertest {
namespace {

using platform::NetworkLink;

class AskedChapterTest : public ReadingScreenTest {
protected:
    static constexpr long long kEarlierChapter = 3, kEarlierPage = 7;

    // The position stored by an earlier reading: chapter 3, page 7.
    void storeEarlierPosition() {
        ReadPosition earlier{kBook, cataloguetest::kOneStationComic,
                             BookPart::initWithDictionay(chapterEntry(kEarlierChapter)), kEarlierPage};
        ASSERT_TRUE(ReadHistoryWriter::writeNow(earlier));
    }
    // (chapter number of the reading history, its page, chapter number of the last read chapter).
    static std::tuple<long long, long long, long long> storedPosition() {
        manager().drainHistoryWrites();
        const auto history = DBOperator_read_history::getRecentReadHistoryWithBookID(kBook);
        const auto readPart = DBOperator_bigbook_readpart::queryBigBookReadPartWithBigBookId(cataloguetest::kOneStationComic);
        if (!history || !readPart) return {-1, -1, -1};
        return {std::stoll((*history)["part_number"].get<std::string>()),
                std::stoll((*history)["page_number"].get<std::string>()), (*readPart)["part_id"].get<long long>() - 1000};
    }
    std::string stripText() const {
        auto label = screen && screen->bookReaderInfoView ? screen->bookReaderInfoView->infoLabel() : nullptr;
        return label ? label->text() : std::string("(no strip)");
    }
    // The model of the page cell at the screen's position.
    std::optional<BookReaderCellModel> shownCell() const {
        if (!screen || !screen->portraintReader) return std::nullopt;
        for (const auto& cell : screen->portraintReader->visibleCells())
            if (cell->indexPath == screen->endDeceleIndexPath) return cell->model;
        return std::nullopt;
    }
    // The control panel's title, after a tap on the middle of the page.
    std::string panelTitle() {
        tapAt(150, 260);
        auto panel = screen->portraintSetupView;
        auto label = panel && !panel->isHidden() ? panel->partNameLabel() : nullptr;
        return label ? label->text() : std::string("(no panel)");
    }
    bool overlayGone() const { return !screen->dirureLoadingView; }
};

TEST_F(AskedChapterTest, TheScreenShowsTheChapterItIsAskedForOrSaysWhyAndStoresOnlyWhatItShowed) {
    enum class Cut { Never, AtStart, AfterTap, WhileAsking };
    enum class Answer { None, Pages, Refusal, Late };
    struct Row {
        const char* way;
        long long chapter;      // asked for; the cached list holds chapters 1 to 3
        bool othersDownloaded;  // chapters 1 and 3 downloaded
        Cut cut;
        Answer answer;          // the server's answer to its page list
        bool shown;             // its pages come
    };
    const Row rows[] = {
        {"offline, other chapters downloaded", 2, true, Cut::AtStart, Answer::None, false},
        {"offline, no chapter downloaded", 2, false, Cut::AtStart, Answer::None, false},
        {"offline, a chapter the list lost, others downloaded", 9, true, Cut::AtStart, Answer::None, false},
        {"the network cut after the tap, others downloaded", 2, true, Cut::AfterTap, Answer::None, false},
        {"the network cut while its pages are asked", 2, true, Cut::WhileAsking, Answer::Late, false},
        {"online, a chapter the list lost, served", 9, false, Cut::Never, Answer::Pages, true},
        {"online, a chapter the list lost, refused", 9, false, Cut::Never, Answer::Refusal, false},
        {"online, a chapter the list lost, others downloaded, served", 9, true, Cut::Never, Answer::Pages, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.way);
        nav->popToRootViewControllerAnimated(false);
        advance(0.5);
        clearToast();
        settleReplies();
        server.script().clear();
        NetworkLink::reset();
        for (long long n : {1, 3}) EXPECT_TRUE(DBOperator_part_download_table::deleteDownloadedChapters({{kBook, 1000 + n}}));
        storeEarlierPosition();
        ComicCacheManager::cacheBookPartImageUrls(Value(), kBookText, partIdOf(row.chapter));
        switch (row.answer) {
        case Answer::None: break;
        case Answer::Pages: scriptInfo(kPageListPath, numberedPageList(row.chapter, 20)); break;
        case Answer::Refusal: scriptFailure(kPageListPath); break;
        case Answer::Late: {
            scriptInfo(kPageListPath, numberedPageList(row.chapter, 20));
            auto reply = server.script().takeReply(kPageListPath);
            ASSERT_TRUE(reply);
            reply->delaySeconds = 8;
            server.script().setReply(kPageListPath, *reply);
            break;
        }
        }
        if (row.othersDownloaded) {
            markDownloaded(1, 20);
            markDownloaded(3, 20);
        }
        if (row.cut == Cut::AtStart) NetworkLink::select(NetworkLink::Kind::None);
        Opening o;
        o.chapter = row.chapter;
        o.uncached = {row.chapter};
        if (row.cut == Cut::AfterTap) o.afterTap = [] { NetworkLink::select(NetworkLink::Kind::None); };
        ASSERT_TRUE(open(o, 0.1));
        if (row.cut == Cut::WhileAsking) {
            ASSERT_TRUE(waitForRequests(kPageListPath, 1));
            NetworkLink::select(NetworkLink::Kind::None);
        }
        // Every answer in, then the overlay's half second.
        settleReplies();
        advance(0.6);
        ASSERT_TRUE(overlayGone()) << "the overlay waits on";

        const std::string asked = "第" + std::to_string(row.chapter) + "话";
        EXPECT_EQ(stripText().rfind(asked + " 5/20 ", 0), 0u) << "the strip reads " << stripText();
        const auto cell = shownCell();
        ASSERT_TRUE(cell) << "no page at the position";
        EXPECT_EQ(cell->partId, partIdOf(row.chapter)) << "the page shown is of chapter " << cell->partId.value_or("?");
        EXPECT_EQ(cell->pageNum, 5);
        if (row.shown) {
            EXPECT_EQ(cell->imgurl, pageAddress(std::to_string(row.chapter * 1000 + 5) + ".jpg"));
        } else {
            EXPECT_FALSE(cell->imgurl) << "a picture under " << asked << ": " << *cell->imgurl;
            EXPECT_FALSE(cell->localPageFileName) << "a stored page under " << asked << ": " << *cell->localPageFileName;
        }
        EXPECT_EQ(toast(), row.shown ? "" : PartUrlListRequest::kFailureText);
        clearToast();
        NetworkLink::reset();
        EXPECT_EQ(panelTitle(), asked);

        nav->popToRootViewControllerAnimated(false);
        advance(0.5);
        const auto expected = row.shown ? std::tuple<long long, long long, long long>{row.chapter, 5, row.chapter}
                                        : std::tuple<long long, long long, long long>{kEarlierChapter, kEarlierPage,
                                                                                     kEarlierChapter};
        EXPECT_EQ(storedPosition(), expected) << "(history chapter, page, last read chapter)";
    }
    for (long long n : {1, 3}) EXPECT_TRUE(DBOperator_part_download_table::deleteDownloadedChapters({{kBook, 1000 + n}}));
}

// The status strip names the network kind the moment it changes, both ways, whichever reader
// shows: pages, the strip of a strip comic, landscape pages.
TEST_F(AskedChapterTest, TheStatusStripFollowsTheNetworkInEveryReadingMode) {
    struct Mode {
        const char* name;
        bool portrait, strip;
    };
    struct Change {
        NetworkLink::Kind from, to;
        const char *before, *after;
    };
    const Mode modes[] = {{"pages", true, false}, {"strip", true, true}, {"landscape", false, false}};
    const Change changes[] = {
        {NetworkLink::Kind::WiFi, NetworkLink::Kind::None, "wifi", "离线"},
        {NetworkLink::Kind::None, NetworkLink::Kind::WiFi, "离线", "wifi"},
        {NetworkLink::Kind::Mobile, NetworkLink::Kind::None, "蜂窝", "离线"},
        {NetworkLink::Kind::None, NetworkLink::Kind::Mobile, "离线", "蜂窝"},
    };
    auto endsWith = [](const std::string& text, const std::string& word) {
        return text.size() >= word.size() && text.compare(text.size() - word.size(), word.size(), word) == 0;
    };
    for (const Mode& mode : modes) {
        for (const Change& change : changes) {
            SCOPED_TRACE(testing::Message() << mode.name << ": " << change.before << " → " << change.after);
            nav->popToRootViewControllerAnimated(false);
            advance(0.5);
            NetworkLink::select(change.from);
            Opening o;
            o.portrait = mode.portrait;
            o.strip = mode.strip;
            ASSERT_TRUE(open(o));
            EXPECT_TRUE(endsWith(stripText(), change.before)) << stripText();
            NetworkLink::select(change.to);
            // Within 3 s, long before the 30 s network check.
            double waited = 0;
            while (!endsWith(stripText(), change.after) && waited < 3.0) {
                advance(0.1);
                waited += 0.1;
            }
            EXPECT_TRUE(endsWith(stripText(), change.after)) << "3 s later the strip reads " << stripText();
        }
    }
    NetworkLink::reset();
}

}  // namespace
}  // namespace readertest
