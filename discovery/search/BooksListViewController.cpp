#include "discovery/search/BooksListViewController.h"

#include <nlohmann/json.hpp>

#include "catalogue/CatalogueIds.h"
#include "catalogue/PushHelper.h"
#include "core/net/NetHTTPServer.h"
#include "core/store/CacheManager.h"
#include "core/util/CLMsgBox.h"
#include "core/util/ConfigDefine.h"
#include "core/util/ValuePath.h"
#include "discovery/search/BookListTableView.h"
#include "frame/ScreenRegistry.h"
#include "platform/foundation/Bundle.h"
#include "platform/graphics/Color.h"
#include "platform/ui/LoadMoreFooter.h"
#include "platform/ui/NavigationController.h"

namespace ui = platform::ui;
using platform::Value;

namespace {

constexpr int kModeKeyword = 0;
constexpr int kModeAuthor = 1;
constexpr int kModeSpecial = 2;

std::string channelId() {
    return textOfValue(platform::Bundle::objectForInfoDictionaryKey("ChannelId")).value_or("");
}

// The rows of a reply: "comicsList" of a special page, "data" then "items" of a search page.
// Nothing for an answer that is no list of records (recordsAt).
std::optional<Value> rowsOf(const Value& info, int mode) {
    return recordsAt(info, mode == kModeSpecial ? "comicsList" : "data.items");
}

}  // namespace

BooksListViewController::BooksListViewController() = default;

std::shared_ptr<BooksListViewController> BooksListViewController::self() {
    return std::static_pointer_cast<BooksListViewController>(shared_from_this());
}

std::string BooksListViewController::cacheKeyForSpecial(const std::string& specialId) {
    return catalogue::decimalIdOf(specialId) ? kCacheKeyPrefix + specialId : std::string();
}

void BooksListViewController::viewDidLoad() {
    BaseVC::viewDidLoad();
    page_ = 1;
    pageNum_ = requestPage(page_);
    // The rows a keyword search hands in are its first page.
    pages_.setEndPage(prePage_ == kModeKeyword ? 1 : 0);

    const ui::Rect bounds = view()->bounds();
    booksListTableView_ = ui::make<BookListTableView>(ui::Rect{0, 64, bounds.size.width, bounds.size.height - 64});
    booksListTableView_->setSeparatorStyle(ui::TableView::SeparatorStyle::SingleLine);
    booksListTableView_->setSeparatorInset({0, 0, 0, 0});
    booksListTableView_->setTarget(std::static_pointer_cast<BookListTableViewDelegate>(self()));
    booksListTableView_->setBackgroundColor(platform::Color::clear());
    booksListTableView_->setClipsToBounds(false);
    view()->addSubview(booksListTableView_);

    loadFirstPage();

    std::weak_ptr<BooksListViewController> weak = self();
    booksListTableView_->setLoadMoreFooter(ui::LoadMoreFooter::footerWithRefreshingBlock([weak] {
        if (auto s = weak.lock()) s->loadMore();
    }));
}

void BooksListViewController::viewWillAppear(bool animated) {
    BaseVC::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, animated);
    setNavigationTitle(titleStr_);
    booksListTableView_->resetDataSource(dataMutableArray_);
    booksListTableView_->setContentOffset({0, -booksListTableView_->contentInset().top}, true);
    booksListTableView_->reloadData();
}

void BooksListViewController::showMessage(const std::string& text) {
    CLMsgBox::sharedInstance().showHUDTextOnly(text, kMessageSeconds, view());
}

void BooksListViewController::refreshData(const Value& rows) {
    if (!rows.is_array() || rows.empty()) {
        showMessage(kNoData);
        return;
    }
    dataMutableArray_ = rows;
    if (!booksListTableView_) return;  // handed in before the view exists: shown when it appears
    booksListTableView_->resetDataSource(dataMutableArray_);
    booksListTableView_->reloadData();
}

void BooksListViewController::appendToCurrentDataAndRefresh(const Value& rows) {
    if (rows.is_array()) {
        for (const auto& row : rows) dataMutableArray_.push_back(row);
        if (!rows.empty()) ++appendedPages_;
        if (booksListTableView_) {
            booksListTableView_->appendDataSource(rows);
            booksListTableView_->reloadData();
        }
    }
    endLoadingMore();
}

void BooksListViewController::endLoadingMore() {
    if (!booksListTableView_) return;
    if (auto footer = booksListTableView_->loadMoreFooter()) footer->endRefreshing();
}

Value BooksListViewController::searchParams(const std::string& name, long long page) const {
    return {{"name", name},
            {"type", "2"},
            {"pindex", std::to_string(page)},
            {"psize", kPageSize},
            {"channelid", channelId()},
            {"version", "2"}};
}

Value BooksListViewController::specialParams(long long page) const {
    Value params = {{"pageno", std::to_string(page)},
                    {"pagesize", kPageSize},
                    {"special", specialId_},
                    {"channel", channelId()},
                    {"appversionno", ConfigDefine::appVersionName()}};
    if (auto appType = ConfigDefine::appType()) params["apptype"] = *appType;
    return params;
}

long long BooksListViewController::requestPage(long long page) const { return prePage_ == kModeSpecial ? page : page - 1; }

void BooksListViewController::loadFirstPage() {
    const std::string key = cacheKeyForSpecial(specialId_);
    if (!key.empty()) {
        auto cached = CacheManager::cachedObjectForKey(key);
        if (cached && cached->is_array() && !cached->empty()) {
            refreshData(*cached);
            // The cached rows stand for the first page: a pull-up asks the page after it.
            pages_.setEndPage(1);
        }
    }

    std::weak_ptr<BooksListViewController> weak = self();
    const unsigned long long generation = appendedPages_;
    const auto ticket = pages_.ticketFor(page_);
    auto answer = [weak, generation, ticket](const Value& info, const std::optional<std::string>& error) {
        if (auto s = weak.lock()) s->onFirstPage(info, error, generation, ticket);
    };
    if (prePage_ == kModeAuthor) {
        NetHTTPServer::requestWithURLString("searchbookauthor", searchParams(titleStr_, pageNum_), "GET",
                                            NetHTTPServer::kEncryptOptionPlain, answer);
    } else if (prePage_ == kModeSpecial && !key.empty()) {
        NetHTTPServer::requestWithURLString("comicsfilterlist_v2", specialParams(pageNum_), "POST",
                                            NetHTTPServer::kEncryptOptionSealed, answer);
    } else if (prePage_ == kModeSpecial) {
        // Only a decimal special id names a request; any other id fails the page as the server's
        // refusal of it would.
        answer(Value(), std::string("参数错误"));
    }
}

void BooksListViewController::onFirstPage(const Value& info, const std::optional<std::string>& error,
                                          unsigned long long generation, const PagedAnswers::Ticket& ticket) {
    // A first page that answers after a further page was appended would take those rows away: it
    // changes neither the rows nor the paging.
    const bool untouched = generation == appendedPages_;
    const std::optional<Value> rows = error ? std::nullopt : rowsOf(info, prePage_);
    if (untouched) {
        // A failure or an answer that is no list of records is no page: with nothing held, the next
        // pull asks the first page again.
        page_ = pages_.answer(ticket, page_, rows.has_value()).counter;
        pageNum_ = requestPage(page_);
    }
    if (error) {
        showMessage(kNetworkError);
        return;
    }
    if (!info.is_object() || info.empty()) return;
    if (untouched) refreshData(rows.value_or(Value()));
    if (prePage_ == kModeSpecial) {
        const std::string key = cacheKeyForSpecial(specialId_);
        // A copy of the answer shown above; one that can't be kept leaves the earlier copy for a
        // start before the next answer.
        if (rows && !rows->empty()) {
            (void)CacheManager::cacheObject(*rows, key);
        } else {
            (void)CacheManager::deleteObjectForKey(key);
        }
    }
}

void BooksListViewController::loadMore() {
    const bool special = prePage_ == kModeSpecial;
    if ((special && cacheKeyForSpecial(specialId_).empty()) || (!special && prePage_ != kModeAuthor && prePage_ != kModeKeyword))
        return endLoadingMore();
    page_ = pages_.nextPage(page_);
    pageNum_ = requestPage(page_);
    std::weak_ptr<BooksListViewController> weak = self();
    const auto ticket = pages_.ticketFor(page_);
    auto answer = [weak, ticket](const Value& info, const std::optional<std::string>& error) {
        if (auto s = weak.lock()) s->onFurtherPage(info, error, ticket);
    };
    if (special) {
        NetHTTPServer::requestWithURLString("comicsfilterlist_v2", specialParams(pageNum_), "POST",
                                            NetHTTPServer::kEncryptOptionSealed, answer);
    } else {
        NetHTTPServer::requestWithURLString("searchbookauthor", searchParams(navTitle(), pageNum_), "GET",
                                            NetHTTPServer::kEncryptOptionPlain, answer);
    }
}

void BooksListViewController::onFurtherPage(const Value& info, const std::optional<std::string>& error,
                                            const PagedAnswers::Ticket& ticket) {
    // A failure, or an answer that is no list of records, adds nothing and is no page: the next
    // pull asks it again.
    const std::optional<Value> rows = error ? std::nullopt : rowsOf(info, prePage_);
    const auto outcome = pages_.answer(ticket, page_, rows.has_value());
    page_ = outcome.counter;
    pageNum_ = requestPage(page_);
    if (error) showMessage(kNetworkError);
    if (outcome.use == PagedAnswers::Use::Replace) {
        // The first page asked again after one that brought none.
        refreshData(*rows);
        if (!rows->empty()) ++appendedPages_;
    } else if (outcome.use == PagedAnswers::Use::Append) {
        return appendToCurrentDataAndRefresh(*rows);
    }
    endLoadingMore();
}

void BooksListViewController::bookListTableView(BookListTableView&, ui::IndexPath indexPath) {
    if (indexPath.row < 0 || indexPath.row >= static_cast<int>(dataMutableArray_.size())) return;
    const Value& row = dataMutableArray_[static_cast<std::size_t>(indexPath.row)];
    if (!row.is_object()) return;
    const char* key = prePage_ == kModeSpecial ? "bigbook_id" : "id";
    const Value* id = valueAtPath(row, key);
    // The opener takes decimal ids only (a text, or an integer as its decimal text).
    PushHelper::push2DetailVCWithNav(navigationController(), id ? *id : Value());
}

void registerBooksListScreen() {
    ScreenRegistry::registerScreen(ScreenKind::BooksList, [](const Value& params) -> std::shared_ptr<ui::ViewController> {
        auto screen = std::make_shared<BooksListViewController>();
        if (params.is_object()) {
            screen->setSpecialId(strValue(params, "specialId", ""));
            screen->setTitleStr(strValue(params, "titleStr", ""));
            screen->setPrePage(static_cast<int>(intValue(params, "prePage")));
        }
        return screen;
    });
}
