#pragma once
// The comic list screen and table against the stand-in server with scripted replies: the detail
// page's window and navigation stack, rows of both reply forms, replies queued per action, and
// helpers to pull up, read the head-up message and the rows shown.
#include <memory>
#include <string>
#include <vector>

#include "core/store/CacheManager.h"
#include "core/util/ProgressHUD.h"
#include "discovery/search/BookListTableView.h"
#include "discovery/search/BooksListItemView.h"
#include "discovery/search/BooksListViewController.h"
#include "platform/ui/LoadMoreFooter.h"
#include "platform/ui/TableViewCell.h"
#include "tests/catalogue/DetailPageFixture.h"
#include "tests/support/Replies.h"

namespace comiclisttest {

using cataloguetest::Value;

constexpr const char* kSearchPath = "/comic/searchbookauthor";
constexpr const char* kSpecialPath = "/comic_v2/comicsfilterlist_v2";

class ComicListFixture : public cataloguetest::DetailPageFixture {
protected:
    void SetUp() override {
        DetailPageFixture::SetUp();
        registerBooksListScreen();
    }

    // Catalogue-form rows (a special's list) and search-form rows, named "<tag>-<i>", ids from `firstId`.
    static Value catalogueRows(const std::string& tag, int count, long long firstId = 20001) {
        Value rows = Value::array();
        for (int i = 0; i < count; ++i) {
            rows.push_back({{"bigbook_id", firstId + i},
                            {"bigbook_name", tag + "-" + std::to_string(i)},
                            {"bigbook_author", "作者" + std::to_string(i)},
                            {"progresstype", 1},
                            {"bigbookview", "100"}});
        }
        return rows;
    }
    static Value searchRows(const std::string& tag, int count, long long firstId = 30001) {
        Value rows = Value::array();
        for (int i = 0; i < count; ++i) {
            rows.push_back({{"id", firstId + i},
                            {"name", tag + "-" + std::to_string(i)},
                            {"author", "作者" + std::to_string(i)},
                            {"progresstype", "1"},
                            {"bigbookview", 100}});
        }
        return rows;
    }
    static Value rowsOfMode(int mode, const std::string& tag, int count) {
        return mode == 2 ? catalogueRows(tag, count) : searchRows(tag, count);
    }
    // The reply info carrying rows as a page of the mode does.
    static Value pageInfo(int mode, const Value& rows) {
        return mode == 2 ? Value{{"comicsList", rows}} : Value{{"data", {{"items", rows}}}};
    }
    static const char* pathOfMode(int mode) { return mode == 2 ? kSpecialPath : kSearchPath; }

    // The next request of the path answers this info (sealed on a sealed path), after `delay` seconds.
    void enqueueInfo(const std::string& path, const Value& info, double delay = 0) {
        Value envelope = {{"code", 200}, {"code_msg", "成功"}};
        envelope["info"] = path.rfind("/comic_v2/", 0) == 0 ? Value(apiserver::SealedEnvelope::seal(info.dump(), kKey, kIv))
                                                            : info;
        auto reply = apiserver::ServerReply::json(envelope);
        reply.delaySeconds = delay;
        server.script().enqueueReply(path, reply);
    }
    void enqueueFailure(const std::string& path) {
        server.script().enqueueReply(path, apiserver::ServerReply::json(
                                               Value{{"code", 500}, {"code_msg", "服务器繁忙"}, {"info", nullptr}}));
    }

    // The page numbers the path was asked for, in order ("pindex" of a search, "pageno" of a special).
    std::vector<std::string> pagesAsked(const std::string& path) {
        std::vector<std::string> pages;
        for (const auto& request : server.script().requests(path)) {
            if (request.sealed) {
                pages.push_back(request.body.is_object() ? request.body.value("pageno", std::string("?")) : "?");
            } else {
                pages.push_back(request.param("pindex"));
            }
        }
        return pages;
    }

    // A list screen of the mode pushed and shown; `handedIn` rows go in before its view loads.
    std::shared_ptr<BooksListViewController> openList(int mode, const std::string& specialId, const std::string& title,
                                                      const Value& handedIn = Value()) {
        auto list = std::make_shared<BooksListViewController>();
        list->setPrePage(mode);
        list->setSpecialId(specialId);
        list->setTitleStr(title);
        if (!handedIn.is_null()) list->refreshData(handedIn);
        nav->pushViewController(list, false);
        advance(0.5);
        window->layoutIfNeeded();
        return list;
    }

    // Waits until the path has had `count` requests and their replies were handled.
    void awaitReplies(const std::string& path, int count) {
        EXPECT_TRUE(waitForRequests(path, count)) << path << " " << count;
        EXPECT_TRUE(testsupport::settleReplies(0.4)) << path << " was never answered";
    }

    // A pull-up past the end of the list (the footer starts loading), answered.
    void pullUp(const std::shared_ptr<BooksListViewController>& list, const std::string& path) {
        const int before = requests(path);
        auto footer = list->booksListTableView()->loadMoreFooter();
        ASSERT_TRUE(footer);
        footer->beginRefreshing();
        if (footer->isRefreshing()) {
            awaitReplies(path, before + 1);
            EXPECT_TRUE(runUntil([&] { return !footer->isRefreshing(); }, 5)) << "the footer ends loading";
        }
    }

    // The names of the rows the table holds, in order.
    static std::vector<std::string> rowNames(const std::shared_ptr<BooksListViewController>& list) {
        std::vector<std::string> names;
        for (const auto& row : list->booksListTableView()->curDataArray()) {
            names.push_back(row.value("bigbook_name", row.value("name", std::string())));
        }
        return names;
    }
    static std::vector<std::string> names(const std::string& tag, int count) {
        std::vector<std::string> out;
        for (int i = 0; i < count; ++i) out.push_back(tag + "-" + std::to_string(i));
        return out;
    }
    static std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }

    // The text of the head-up message over the screen's view, or empty.
    static std::string hudText(const std::shared_ptr<BooksListViewController>& list) {
        auto hud = ProgressHUD::HUDForView(*list->view());
        return hud ? hud->detailsLabelText() : std::string();
    }

    // The item view of a row on screen.
    static std::shared_ptr<BooksListItemView> itemOfRow(BookListTableView& table, int row) {
        auto cell = table.cellForRowAtIndexPath(platform::ui::IndexPath::forRow(row, 0));
        if (!cell) return nullptr;
        return std::dynamic_pointer_cast<BooksListItemView>(cell->contentView()->viewWithTag(BookListTableView::kItemViewTag));
    }
};

}  // namespace comiclisttest
