/*
 * Shows a paged list of comics for the choice made in a filter sheet. The sheet reports a choice,
 * which is kept in refreshDic_ and asked for as page 1; pulling the footer sends the same choice
 * with the next page number. Each request carries a ticket from pages_, so an answer to an earlier
 * choice is dropped instead of mixing into the current list. Cached rows of the subject fill the
 * wait for page 1 and stand in when the sheet reports a failure. dataMutableArray_ and the table's
 * own data have to hold the same rows, because taps are looked up by row index.
 */
#include "discovery/classify/ClassifyScreenViewController.h"

#include <nlohmann/json.hpp>

#include "catalogue/PushHelper.h"
#include "core/net/NetHTTPServer.h"
#include "core/store/CacheManager.h"
#include "core/util/CLMsgBox.h"
#include "core/util/ConfigDefine.h"
#include "core/util/M2NoDataView.h"
#include "core/util/Tool.h"
#include "core/util/UIControlBlock.h"
#include "core/util/ValuePath.h"
#include "discovery/classify/ClassifySiftView.h"
#include "discovery/search/BookListTableView.h"
#include "frame/ScreenRegistry.h"
#include "platform/device/Screen.h"
#include "platform/foundation/Bundle.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/LoadMoreFooter.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

namespace ui = platform::ui;
using platform::Value;

namespace {

constexpr const char* kAction = "comicsfilterlist_v2";

// Empty when the bundle has no usable ChannelId; requestParams then leaves the "channel" key out
// altogether.
std::optional<std::string> channelId() {
    return textOfValue(platform::Bundle::objectForInfoDictionaryKey("ChannelId"));
}

}  // namespace

ClassifyScreenViewController::ClassifyScreenViewController() = default;

// The sheet is shared and may outlive the screen, so its delegate is cleared. It is null when the
// view never loaded.
ClassifyScreenViewController::~ClassifyScreenViewController() {
    if (cscomponentView_) cscomponentView_->setDelegate({});
}

// Works only while a shared_ptr owns the screen, so it can't be called from the constructor or the
// destructor.
std::shared_ptr<ClassifyScreenViewController> ClassifyScreenViewController::self() {
    return std::static_pointer_cast<ClassifyScreenViewController>(shared_from_this());
}

// Only the subject enters the key, so choices that differ just in the other filters share one
// cached copy. Subject "12" gives the prefix followed by "12"; no subject gives the prefix
// followed by "(null)".
std::string ClassifyScreenViewController::cacheKeyForSubject(const std::optional<std::string>& subject) {
    return std::string(kCacheKeyPrefix) + subject.value_or("(null)");
}

// Makes a new button each time instead of changing the old one, so image, handler and bar item
// always match the present state. setIsShowingClassifyComp calls it after each change.
void ClassifyScreenViewController::setRightNavigationBarItem() {
    rightButton_ = ui::make<ui::Button>(ui::Rect{0, 0, 34, 44});
    // Before the sheet exists the button shows the showing state.
    const bool showing = isShowingClassifyComp_ || !cscomponentView_;
    rightButtonImageName_ = showing ? kShowImage : kCloseImage;
    rightButton_->setImage(platform::Image::named(showing ? "find_filter_show" : "find_filter_close"), ui::ControlStates::Normal);
    std::weak_ptr<ClassifyScreenViewController> weak = self();
    handleControlEvent(*rightButton_, ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto s = weak.lock()) s->rightButtonPressed();
    });
    navigationItem().setRightBarButtonItem(ui::BarButtonItem::withCustomView(rightButton_));
}

void ClassifyScreenViewController::viewDidLoad() {
    BaseVC::viewDidLoad();
    // These are set before the table and the sheet exist, since both can call back into the screen
    // once they have it as their target or delegate.
    dataMutableArray_ = Value::array();
    refreshDic_ = Value::object();
    pageNum_ = 1;

    const auto screen = platform::Screen::bounds();
    const ui::Rect bounds = view()->bounds();
    booksListTableView_ = ui::make<BookListTableView>(ui::Rect{0, 64, bounds.size.width, screen.height - 64});
    booksListTableView_->setSeparatorStyle(ui::TableView::SeparatorStyle::SingleLine);
    booksListTableView_->setSeparatorInset({0, 0, 0, 0});
    booksListTableView_->setTarget(std::static_pointer_cast<BookListTableViewDelegate>(self()));
    booksListTableView_->setBackgroundColor(platform::Color::clear());
    booksListTableView_->setClipsToBounds(false);
    view()->addSubview(booksListTableView_);
    booksListTableView_->reloadData();

    noDataView_ = ui::make<M2NoDataView>(kNoData);
    noDataView_->setCenter({bounds.size.width * 0.5, bounds.size.height * 0.3});
    noDataView_->setHidden(true);
    view()->addSubview(noDataView_);

    // The sheet's subject list answers on a later turn of the main loop, after the presets.
    cscomponentView_ = ClassifySiftView::create(ui::Rect{0, 0, screen.width, screen.height - 44},
                                                std::static_pointer_cast<ClassifySiftViewDelegate>(self()));
    cscomponentView_->setY(64);
    // The preset title goes to the sheet as a subject only when the screen was not opened with the
    // isClassifyBtn flag.
    if (!isClassifyBtn_) cscomponentView_->setSubjectItemName(titleStr_);
    // Zero or a negative id means no preset subject, and the sheet keeps its own default.
    if (subjectId_ > 0) cscomponentView_->setSubjectId(subjectId_);
    view()->addSubview(cscomponentView_);

    std::weak_ptr<ClassifyScreenViewController> weak = self();
    // The footer belongs to the table, which belongs to this screen, so the block holds the screen
    // weakly to avoid a cycle.
    booksListTableView_->setLoadMoreFooter(ui::LoadMoreFooter::footerWithRefreshingBlock([weak] {
        if (auto s = weak.lock()) s->loadMore();
    }));
}

void ClassifyScreenViewController::viewWillAppear(bool animated) {
    BaseVC::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, animated);
}

void ClassifyScreenViewController::showMessage(const std::string& text) {
    CLMsgBox::sharedInstance().showHUDTextOnly(text, kMessageSeconds, view());
}

// The loading indicator shown here is taken down by the classifyView call that reports success or
// failure, so each start needs that report.
void ClassifyScreenViewController::classifyViewDidStartLoadData(ClassifySiftView&, bool) {
    CLMsgBox::sharedInstance().showHUDLoading(view());
}

void ClassifyScreenViewController::classifyView(ClassifySiftView&, const std::string& subid,
                                                const std::optional<std::string>& titleName, bool success) {
    CLMsgBox::sharedInstance().hideHUDInView(view());
    // On success there is nothing more to do here: the list is requested when the sheet hands over
    // its parameters in the other classifyView.
    if (success) return;
    // One key spelling on both paths: no preset subject is "(null)", as the queries write it.
    auto cached = CacheManager::cachedObjectForKey(cacheKeyForSubject(subid == "0" ? std::nullopt : std::optional(subid)));
    // Without a cached copy the list stays as it is and only the title and the message change.
    if (cached && cached->is_array() && !cached->empty()) showList(*cached);
    setNavigationTitle(titleName.value_or(""));
    showMessage(kNetworkError);
}

void ClassifyScreenViewController::classifyView(ClassifySiftView&, const Value& params, const std::vector<std::string>&,
                                                const std::optional<std::string>& subject) {
    // The choice is kept because loadMore has to send the same filters for the later pages.
    // Anything but a dictionary becomes an empty one, so requestParams can walk its entries.
    refreshDic_ = params.is_object() ? params : Value::object();
    pageNum_ = 1;
    getDataInfo(refreshDic_);
    setNavigationTitle(subject.value_or(kDefaultTitle));
}

void ClassifyScreenViewController::classifyViewIsShowing(ClassifySiftView&, bool isShowing) {
    setIsShowingClassifyComp(isShowing);
}

void ClassifyScreenViewController::setIsShowingClassifyComp(bool showing) {
    isShowingClassifyComp_ = showing;
    setRightNavigationBarItem();
}

void ClassifyScreenViewController::rightButtonPressed() {
    if (!cscomponentView_) return;
    if (isShowingClassifyComp_) {
        cscomponentView_->hide();
    } else {
        cscomponentView_->show();
    }
    setIsShowingClassifyComp(!isShowingClassifyComp_);
}

Value ClassifyScreenViewController::requestParams(const Value& choice) const {
    Value params = {{"pageno", std::to_string(pageNum_)}};
    // The choice is merged after "pageno" and before the fixed entries. A "pagesize" in the choice
    // is therefore overwritten with "20", while a "pageno" in it would replace the counter, so the
    // choice must not carry one.
    for (const auto& [key, value] : choice.items()) params[key] = value;
    params["sort"] = "0";
    params["pagesize"] = "20";
    if (auto channel = channelId()) params["channel"] = *channel;
    params["appversionno"] = ConfigDefine::appVersionName();
    if (auto appType = ConfigDefine::appType()) params["apptype"] = *appType;
    return params;
}

void ClassifyScreenViewController::getDataInfo(const Value& dataDic) {
    // The key is worked out once and travels with the request, so the answer is stored under the
    // subject that was asked for even if the choice has changed meanwhile.
    const std::string key = cacheKeyForSubject(strValue(dataDic, "subject"));
    auto cached = CacheManager::cachedObjectForKey(key);
    // An empty or malformed cached copy is ignored, and the list shown before stays up until the
    // answer comes.
    if (cached && cached->is_array() && !cached->empty()) showList(*cached);

    // The list starts again; what the cache shows stands in until page 1 replaces it.
    pages_.restart();
    pages_.setEndPage(0);
    pageNum_ = 1;
    std::weak_ptr<ClassifyScreenViewController> weak = self();
    // The ticket must be taken after the restart: it marks the request as part of the new round,
    // while tickets handed out earlier stop being current.
    const auto ticket = pages_.ticketFor(pageNum_);
    NetHTTPServer::requestWithURLString(kAction, requestParams(dataDic), "POST", NetHTTPServer::kEncryptOptionSealed,
                                        [weak, key, ticket](const Value& info, const std::optional<std::string>& error) {
                                            if (auto s = weak.lock()) s->onFirstPage(info, error, key, ticket);
                                        });
}

// Counterpart of showNoData: the table and the empty notice are switched together so that exactly
// one of them is visible.
void ClassifyScreenViewController::showList(const Value& rows) {
    noDataView_->setHidden(true);
    booksListTableView_->setHidden(false);
    refreshData(rows);
}

// Only hides the table; its rows stay in dataMutableArray_ until the next refreshData.
void ClassifyScreenViewController::showNoData() {
    booksListTableView_->setHidden(true);
    noDataView_->setHidden(false);
    booksListTableView_->reloadData();
}

void ClassifyScreenViewController::onFirstPage(const Value& info, const std::optional<std::string>& error,
                                               const std::string& key, const PagedAnswers::Ticket& ticket) {
    // This check comes before anything else, so an outdated answer changes neither the page
    // counter nor the screen nor the cache.
    if (!pages_.current(ticket)) return;  // a newer choice has asked since
    const auto rows = error ? std::nullopt : recordsAt(info, "comicsList");
    // A failure or an answer that is no list of comics is no page: the next pull asks page 1 again.
    const auto outcome = pages_.answer(ticket, pageNum_, rows.has_value());
    pageNum_ = outcome.counter;
    // On an error the cached rows, if there were some, stay visible under the message.
    if (error) {
        showMessage(kNetworkError);
        return;
    }
    // An empty answer is passed over silently and leaves the present list up. One that has content
    // but no comics goes on to the empty notice below.
    if (!info.is_object() || info.empty()) return;
    if (rows && !rows->empty()) {
        showList(*rows);
        // A copy of the answer shown; one that can't be kept leaves the earlier copy for a start
        // before the next answer.
        (void)CacheManager::cacheObject(*rows, key);
    } else {
        showNoData();
    }
}

void ClassifyScreenViewController::loadMore() {
    // The counter moves forward before the request, and onFurtherPage then sets it to what pages_
    // returns, which lets a failed page be asked again.
    pageNum_ = pages_.nextPage(pageNum_);
    std::weak_ptr<ClassifyScreenViewController> weak = self();
    const auto ticket = pages_.ticketFor(pageNum_);
    NetHTTPServer::requestWithURLString(kAction, requestParams(refreshDic_), "POST", NetHTTPServer::kEncryptOptionSealed,
                                        [weak, ticket](const Value& info, const std::optional<std::string>& error) {
                                            if (auto s = weak.lock()) s->onFurtherPage(info, error, ticket);
                                        });
}

void ClassifyScreenViewController::onFurtherPage(const Value& info, const std::optional<std::string>& error,
                                                 const PagedAnswers::Ticket& ticket) {
    // The footer is released before the ticket check; an outdated answer returning first would
    // leave it spinning.
    if (auto footer = booksListTableView_->loadMoreFooter()) footer->endRefreshing();
    if (!pages_.current(ticket)) return;  // asked for an older choice
    // A failure, or an answer that is no list of comics, is no page: the next pull asks it again.
    const auto rows = error ? std::nullopt : recordsAt(info, "comicsList");
    const auto outcome = pages_.answer(ticket, pageNum_, rows.has_value());
    // The counter comes from the outcome in every case, so success, failure and a malformed answer
    // all go through the same bookkeeping.
    pageNum_ = outcome.counter;
    if (error) showMessage(kNetworkError);
    // Reading rows here and below relies on pages_ naming Replace or Append only when it was told
    // that rows arrived.
    if (outcome.use == PagedAnswers::Use::Replace) {
        // Page 1 asked again after a first page that brought none.
        if (rows->empty()) showNoData();
        else showList(*rows);
    } else if (outcome.use == PagedAnswers::Use::Append && !rows->empty()) {
        // The new rows go to both this array and the table's data. If only one grew, a tap on a
        // later row would open the wrong comic or none.
        for (const auto& row : *rows) dataMutableArray_.push_back(row);
        booksListTableView_->appendDataSource(*rows);
        booksListTableView_->reloadData();
    }
}

void ClassifyScreenViewController::refreshData(const Value& rows) {
    // A null value changes nothing, while an empty array does clear the list.
    if (rows.is_null()) return;
    dataMutableArray_ = rows;
    booksListTableView_->resetDataSource(dataMutableArray_);
    // The top of the content lies at minus the inset, not at 0: with a top inset of 64 the offset
    // is -64, and 0 would leave the first rows partly scrolled away.
    booksListTableView_->setContentOffset({0, -booksListTableView_->contentInset().top}, true);
    booksListTableView_->reloadData();
}

void ClassifyScreenViewController::bookListTableView(BookListTableView& tableView, ui::IndexPath indexPath) {
    // Deselected before the checks, so the row doesn't stay highlighted when the tap leads
    // nowhere.
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (NetHTTPServer::dataNetworkTypeFromStatusBar() == 0) {
        Tool::showMessage(kNoNetwork, view());
        return;
    }
    // The table's index is checked against this screen's own array before it is used, since the
    // two are separate copies of the rows.
    if (indexPath.row < 0 || indexPath.row >= static_cast<int>(dataMutableArray_.size())) return;
    const Value& row = dataMutableArray_[static_cast<std::size_t>(indexPath.row)];
    if (!row.is_object()) return;  // rows that are no dictionaries open nothing
    const Value* id = valueAtPath(row, "bigbook_id");
    // A row without "bigbook_id" still goes to the push helper, with a null value as its id.
    PushHelper::push2DetailVCWithNav(navigationController(), id ? *id : Value());
}

// Has to run before the registry is asked for this kind of screen. The factory sets the title, id
// and flag before returning, because viewDidLoad reads them when it sets up the sheet. Params that
// are no dictionary give a screen with its defaults.
void registerClassifyScreen() {
    ScreenRegistry::registerScreen(ScreenKind::ClassifyScreen, [](const Value& params) -> std::shared_ptr<ui::ViewController> {
        auto screen = std::make_shared<ClassifyScreenViewController>();
        if (params.is_object()) {
            screen->setTitleStr(strValue(params, "titleStr", ""));
            screen->setSubjectId(longValue(params, "subjectId"));
            auto flag = params.find("isClassifyBtn");
            // Only a real boolean true counts: a missing flag, the number 1 or the text "true" all
            // give false.
            screen->setIsClassifyBtn(flag != params.end() && flag->is_boolean() && flag->get<bool>());
        }
        return screen;
    });
}
