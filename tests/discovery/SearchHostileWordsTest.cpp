// Words that markup, addresses and SQL treat specially, searched from the search screen against the
// stand-in's own search: each reaches the server exactly as typed, comes back from the history
// exactly, and leaves the history table whole.
#include <gtest/gtest.h>

#include "core/util/ProgressHUD.h"
#include "tests/discovery/SearchFixture.h"
#include "tools/apiserver/SampleCatalogue.h"

namespace searchtest {
namespace {

class SearchHostileWordsTest : public SearchFixture {
protected:
    static long long historyRows() {
        auto rs = DB::instance().executeQuery("select count(*) as n from search_history", {});
        return rs && rs->next() ? rs->longForColumn("n") : -1;
    }
};

TEST_F(SearchHostileWordsTest, EachWordReachesTheServerAndTheHistoryExactly) {
    std::string long300;
    for (int i = 0; i < 300; ++i) long300 += static_cast<char>('a' + i % 26);
    const std::vector<std::string> words = {"A&B", "C++", "100%", "a=b#c", "'; drop table search_history; --",
                                            "😀漫画", long300};
    auto screen = openSearch();
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        SCOPED_TRACE(word.substr(0, 40));
        search(screen, word);
        const auto request = server.script().lastRequest(kSearchPath);
        ASSERT_TRUE(request);
        EXPECT_EQ(request->param("name"), word) << "the value is escaped once, and whole";
        EXPECT_EQ(request->param("type"), "2") << "no value adds or replaces a parameter";
        EXPECT_EQ(request->param("pindex"), "0");
        // A word the server refuses (the 300 characters) leaves the screen where it is; the history
        // section shows it at its next refresh.
        const bool opened = nav->topViewController() != screen;
        if (opened) nav->popViewControllerAnimated(false);
        advance(1.5);
        ASSERT_EQ(nav->topViewController(), screen);
        EXPECT_EQ(historyRows(), static_cast<long long>(i + 1)) << "the table is whole";
        EXPECT_EQ(historyWords().front(), word);
        if (opened) {
            EXPECT_EQ(wordsOn(screen->historyButtonsView).front(), word);
        }
    }
    std::vector<std::string> newestFirst(words.rbegin(), words.rend());
    EXPECT_EQ(historyWords(), newestFirst);
}

TEST_F(SearchHostileWordsTest, TheAmpersandFindsExactlyTheComicNamedSo) {
    auto screen = openSearch();
    search(screen, "A&B");
    auto list = std::dynamic_pointer_cast<BooksListViewController>(nav->topViewController());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->titleStr(), "A&B");
    EXPECT_EQ(rowNames(list), std::vector<std::string>{apiserver::SampleCatalogue::kAmpersandComicName});
    ASSERT_EQ(list->dataMutableArray().size(), 1u);
    EXPECT_EQ(list->dataMutableArray()[0]["id"], apiserver::SampleCatalogue::kAmpersandComicId);
}

// Pasted line breaks and a very long text go out escaped; the server refuses them, and the screen
// shows the network message and stays, with the word kept in the history.
TEST_F(SearchHostileWordsTest, RefusedWordsShowTheFailureAndAreKept) {
    const std::vector<std::string> words = {"第一行\n第二行", "a\r\nb", std::string(10000, 'x')};
    auto screen = openSearch();
    for (const auto& word : words) {
        SCOPED_TRACE(word.substr(0, 20));
        const int before = requests(kSearchPath);
        typeText(screen, word);
        ASSERT_EQ(screen->searchTextField->text(), word);
        screen->searchTextField->pressReturn();
        if (word.size() < 100) {
            awaitReplies(kSearchPath, before + 1);
        } else {
            settle(1.0);
        }
        advance(0.5);  // the spinner fades out
        EXPECT_FALSE(ProgressHUD::HUDForView(*screen->tableView)) << "the spinner is gone";
        EXPECT_EQ(hudText(screen), VSearchVC::kNetworkError);
        EXPECT_EQ(nav->topViewController(), screen);
        EXPECT_EQ(historyWords().front(), word);
        if (word.size() < 100) {
            // A short word reaches the server whole; the longest address is refused before any action.
            ASSERT_EQ(requests(kSearchPath), before + 1);
            EXPECT_EQ(server.script().lastRequest(kSearchPath)->param("name"), word);
        }
        advance(1.0);
    }
}

}  // namespace
}  // namespace searchtest
