/*
 * Turns edits of the search field into paged searches and lists the comics found. search() takes a
 * ticket from pages_ and sends the request; the reply arrives in bookAuthorListWithPageIndex,
 * where the ticket tells whether it still counts and pages_ whether its rows replace or extend the
 * list. pageIndex_ counts from 0 and pages_ from 1, so each crossing between them adds or takes
 * away one. A tapped row ends in selectItem, which branches on type. Both type and bookName are
 * read while the view loads and have to be set before that.
 */
#include "community/post/SearchBookVC.h"

#include "community/post/PostBookComment.h"
#include "community/post/SearchBookCell.h"
#include "core/net/NetworkService.h"
#include "core/net/PostNewTopicRequest.h"
#include "core/util/CLMsgBox.h"
#include "core/util/UIControlBlock.h"
#include "core/util/ValuePath.h"
#include "frame/ComicDetailOpener.h"
#include "platform/device/Screen.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/LoadMoreFooter.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"

namespace ui = platform::ui;
using platform::Color;
using platform::Value;

SearchBookVC::~SearchBookVC() {
    // The field can outlive the screen if something else still holds it, so it is told to forget
    // its delegate.
    if (auto field = searchField.lock()) field->setDelegate({});
}

void SearchBookVC::viewDidLoad() {
    BaseVC::viewDidLoad();
    buildViews();
    if (type == 2) {
        setNavigationTitle(bookName);
        pageIndex_ = 0;
        // The text is set from code and the search is started explicitly below, without relying on
        // an edit event.
        if (auto field = searchField.lock()) field->setText(bookName);
        currentKeyWord_ = bookName;
        search(0, false);
    } else {
        setNavigationTitle(kPickTitle);
    }
}

// The field takes the keyboard once the screen is in its window (modes 0 and 1, the first time).
void SearchBookVC::viewDidAppear(bool animated) {
    BaseVC::viewDidAppear(animated);
    // appeared_ keeps the keyboard from rising again when the user comes back from a pushed
    // composer.
    if (type == 2 || appeared_) return;
    appeared_ = true;
    if (auto field = searchField.lock()) field->becomeFirstResponder();
}

// The search bar area 64 points below the top, the table under it.
void SearchBookVC::buildViews() {
    const auto screen = platform::Screen::bounds();
    const double W = screen.width, H = screen.height;
    view()->setBackgroundColor(Color::white());
    auto bar = ui::make<ui::View>(ui::Rect{0, 64, W, 44});
    bar->setBackgroundColor(Color::rgb(240, 240, 240));
    auto field = ui::make<ui::TextField>(ui::Rect{10, 7, W - 20, 30});
    field->setBorderStyle(ui::TextField::BorderStyle::RoundedRect);
    field->setPlaceholder("搜索漫画名或作者");
    field->setFont(platform::Font::systemFontOfSize(14));
    field->setReturnKeyType(ui::TextField::ReturnKey::Search);
    bar->addSubview(field);
    view()->addSubview(bar);
    // The table begins where the bar ends, 64 + 44 = 108, and fills the rest: 559 points on a
    // screen 667 high.
    auto table = ui::make<ui::TableView>(ui::Rect{0, 108, W, H - 108});
    table->setSeparatorStyle(ui::TableView::SeparatorStyle::None);
    view()->addSubview(table);

    // shared_from_this needs the screen to be owned by a shared_ptr already, so this cannot move
    // into a constructor.
    auto self = std::static_pointer_cast<SearchBookVC>(shared_from_this());
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    field->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(self));
    // The handlers hold the screen weakly, because the screen holds the views that hold the
    // handlers.
    std::weak_ptr<SearchBookVC> weak = self;
    handleControlEvent(*field, ui::ControlEvent::EditingChanged, [weak](ui::Control&) {
        if (auto s = weak.lock()) s->textFieldEditChanged();
    });
    auto more = ui::LoadMoreFooter::footerWithRefreshingBlock([weak] {
        if (auto s = weak.lock()) s->loadMore();
    });
    table->setLoadMoreFooter(more);

    // These members are weak: the view hierarchy owns the views, and users of the members must
    // lock and check them.
    containerView = bar;
    searchField = field;
    tableView = table;
    footer = more;
}

void SearchBookVC::textFieldEditChanged() {
    auto field = searchField.lock();
    currentKeyWord_ = field ? field->text() : std::string();
    // Only a text of no characters counts as empty; a lone space is searched like any other
    // keyword.
    if (!currentKeyWord_.empty()) {
        pageIndex_ = 0;
        search(0, false);
        return;
    }
    // Restarting here without taking a new ticket sets aside replies still on their way, which
    // would otherwise refill the list just emptied.
    pages_.restart();
    pages_.setEndPage(0);
    dataSource_.clear();
    if (auto table = tableView.lock()) table->reloadData();
}

void SearchBookVC::loadMore() {
    // Pages count from 1 in PagedAnswers and from 0 in the request.
    pageIndex_ = static_cast<long>(pages_.nextPage(pageIndex_ + 1) - 1);
    search(pageIndex_, true);
}

void SearchBookVC::search(long pageIndex, bool isLoadMore) {
    if (!isLoadMore) {
        // The rows shown are another keyword's until the new first page replaces them.
        pages_.restart();
        pages_.setEndPage(0);
    }
    // The ticket is taken after the restart above; one taken before it would belong to the search
    // that was just set aside.
    const auto ticket = pages_.ticketFor(pageIndex + 1);
    // A reply that arrives after the screen is gone finds nothing to lock and does nothing.
    std::weak_ptr<SearchBookVC> weak = std::static_pointer_cast<SearchBookVC>(shared_from_this());
    NetworkService::getBookAuthorWithPageIndex(pageIndex, currentKeyWord_,
                                               [weak, ticket, isLoadMore](const Value& info,
                                                                          const std::optional<std::string>& error) {
                                                   if (auto s = weak.lock())
                                                       s->bookAuthorListWithPageIndex(ticket, isLoadMore, info, error);
                                               });
}

void SearchBookVC::bookAuthorListWithPageIndex(const PagedAnswers::Ticket& ticket, bool isLoadMore, const Value& info,
                                               const std::optional<std::string>& error) {
    // Comes before the ticket check, so that a reply about to be dropped does not leave the footer
    // spinning.
    if (auto more = footer.lock()) more->endRefreshing();
    if (!pages_.current(ticket)) return;
    // An error that is present but empty counts as success.
    const bool failed = error && !error->empty();
    // A failure, or an answer that is no list of books, is no page: the list stays and the next pull
    // asks that page again.
    const auto books = failed ? std::nullopt : recordsOf(info);
    const auto outcome = pages_.answer(ticket, pageIndex_ + 1, books.has_value());
    // The counter comes from pages_, which was told whether a page really arrived, so after a
    // failure the index does not simply stay at the page asked for. A counter of 3 means index 2.
    pageIndex_ = static_cast<long>(outcome.counter - 1);
    if (failed) {
        reminderForReplyInfo(kNetworkError);
        return;
    }
    if (!books || outcome.use == PagedAnswers::Use::Drop) return;
    if (!books->empty()) {
        // Old rows go only when new ones are at hand, so the list does not blink empty while a
        // search runs. Any use other than Replace that gets here appends.
        if (outcome.use == PagedAnswers::Use::Replace) dataSource_.clear();
        // Records that yield no item are skipped, so a page can add fewer rows than it has
        // records.
        for (const auto& element : *books)
            if (auto item = SearchBookItem::initWithJson(element)) dataSource_.push_back(item);
        if (auto table = tableView.lock()) table->reloadData();
        return;
    }
    if (isLoadMore) reminderForReplyInfo(kNoMore);
}

void SearchBookVC::reminderForReplyInfo(const std::string& text) {
    CLMsgBox::sharedInstance().showHUDTextAboveKeyboard(text, 1.0, nullptr);
}

int SearchBookVC::tableViewNumberOfRowsInSection(ui::TableView&, int) { return static_cast<int>(dataSource_.size()); }

std::shared_ptr<ui::TableViewCell> SearchBookVC::tableViewCellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) {
    auto cell = std::dynamic_pointer_cast<SearchBookCell>(table.dequeueReusableCellWithIdentifier(SearchBookCell::kIdentifier));
    if (!cell) cell = std::make_shared<SearchBookCell>();
    // The check covers a path that no longer fits the list; the cell is then returned without
    // being filled.
    if (path.row >= 0 && static_cast<std::size_t>(path.row) < dataSource_.size()) cell->setItem(*dataSource_[path.row]);
    return cell;
}

double SearchBookVC::tableViewHeightForRowAtIndexPath(ui::TableView&, ui::IndexPath) { return SearchBookCell::kHeight; }

void SearchBookVC::scrollViewWillBeginDragging(ui::ScrollView&) { view()->endEditing(true); }

void SearchBookVC::tableViewDidSelectRowAtIndexPath(ui::TableView&, ui::IndexPath path) {
    if (path.row < 0 || static_cast<std::size_t>(path.row) >= dataSource_.size()) return;
    if (auto field = searchField.lock()) field->resignFirstResponder();
    selectItem(dataSource_[path.row]);
}

void SearchBookVC::selectItem(const std::shared_ptr<SearchBookItem>& item) {
    auto nav = navigationController();
    // Without a navigation controller nothing happens at all, so mode 1 does not send its
    // notification either.
    if (!nav) return;
    switch (type) {
    case 1: {
        const Value userInfo{{kBookNameKey, item->name}};
        // userInfo is a local passed by pointer, so an observer has to read it during the post and
        // copy what it wants to keep.
        platform::NotificationCenter::defaultCenter().post(kBookNameNotification, {}, &userInfo);
        nav->popViewControllerAnimated(true);
        break;
    }
    case 2: ComicDetailOpener::push2DetailVCWithNav(nav, item->bookId); break;
    // Takes mode 0 and every value other than 1 and 2. The composer gets the same request object
    // that the picker was given, not a copy.
    default: {
        auto composer = std::make_shared<PostBookComment>();
        composer->setItem(item);
        composer->setRequest(request);
        nav->pushViewController(composer, true);
        break;
    }
    }
}
