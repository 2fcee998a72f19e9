/*
 * Shows the search screen and runs its searches. viewDidLoad builds the word sections, a dimming
 * mask, the suggestion table and the search box, and asks the server for hot words. Typed text
 * goes out through textChanged and comes back as table rows; a word button, a table row or the
 * return key leads to searchWithKeyword, whose reply opens the next screen. The history section
 * must be refreshed before the hot section, which takes its place from the history's visibility
 * and height. Server replies and control handlers hold the screen weakly, so they do nothing once
 * it is gone.
 */
#include "discovery/search/VSearchVC.h"

#include <nlohmann/json.hpp>

#include "core/net/NetHTTPServer.h"
#include "core/store/ComicCacheManager.h"
#include "core/store/DBOperator_search_history.h"
#include "core/util/CLMsgBox.h"
#include "core/util/LargeTouchView.h"
#include "core/util/UIControlBlock.h"
#include "core/util/ValuePath.h"
#include "core/util/ViewUtils.h"
#include "discovery/search/BooksListViewController.h"
#include "discovery/search/FindNoResultVC.h"
#include "discovery/search/SearchWordFlow.h"
#include "frame/ScreenRegistry.h"
#include "platform/device/Screen.h"
#include "platform/foundation/Bundle.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/sdk/AnalyticsSDK.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace ui = platform::ui;
using platform::Color;
using platform::Font;
using platform::Value;

namespace {

const Color kBarColour = Color::rgb(231, 55, 12);
const Color kWordColour = Color::rgb(153, 153, 153);
// The heading area above each section's buttons: one line of buttons below it makes the history
// section's 67 points.
constexpr double kHeadingHeight = SearchWordFlow::kHistoryOneLineHeight - SearchWordFlow::kButtonHeight;

// When the bundle gives no text for the key, the search still goes out, with an empty "channelid".
std::string searchChannelId() {
    return textOfValue(platform::Bundle::objectForInfoDictionaryKey("ChannelId")).value_or("");
}

// A section: its heading at the left, its button at the right and the container of its words below.
struct Section {
    // These are strong references that last only as long as the Section; after buildSections
    // returns, the view hierarchy keeps the views alive.
    std::shared_ptr<ui::View> view;
    std::shared_ptr<ui::View> buttons;
    std::shared_ptr<ui::Button> action;
};

// A new section has the height of its heading alone, 67 - 22 = 45. The word container starts at y
// 45 and gets 200 - 45 = 155 points, which fills the hot section's full height;
// refreshHistorySection sets its own heights afterwards.
Section makeSection(double width, const std::string& heading, const platform::Image& image) {
    Section s;
    s.view = ui::make<ui::View>(ui::Rect{0, 0, width, SearchWordFlow::kHotHeightEmpty});
    s.view->setBackgroundColor(Color::clear());
    // The heading ends 64 points from the right edge (16 + width - 80), which leaves 14 points
    // before the button, whose left side is 50 from the edge.
    auto label = ui::make<ui::Label>(ui::Rect{16, 12, width - 80, 21});
    label->setText(heading);
    label->setFont(Font::systemFontOfSize(15));
    label->setTextColor(Color::rgb(80, 80, 80));
    s.view->addSubview(label);
    s.action = ui::make<ui::Button>(ui::Rect{width - 50, 5, 35, 35});
    s.action->setImage(image, ui::ControlStates::Normal);
    s.view->addSubview(s.action);
    s.buttons = ui::make<ui::View>(ui::Rect{0, kHeadingHeight, width, 200 - kHeadingHeight});
    s.buttons->setBackgroundColor(Color::clear());
    s.view->addSubview(s.buttons);
    return s;
}

}  // namespace

VSearchVC::VSearchVC() = default;

VSearchVC::~VSearchVC() {
    // Another owner may still hold the shared table or field, so neither may be left pointing at a
    // screen that is being destroyed.
    if (tableView) {
        tableView->setDataSource({});
        tableView->setDelegate({});
    }
    if (searchTextField) searchTextField->setDelegate({});
    // The keyboard observers go with their tokens.
}

// Works only once a shared_ptr owns the screen, so it must not be called from the constructor or
// the destructor. That is why the set-up waits for viewDidLoad.
std::shared_ptr<VSearchVC> VSearchVC::self() { return std::static_pointer_cast<VSearchVC>(shared_from_this()); }

void VSearchVC::viewDidLoad() {
    ViewController::viewDidLoad();
    // The handlers capture a weak pointer because the screen owns the views that own the handlers;
    // a strong one would close a cycle and keep the screen alive.
    std::weak_ptr<VSearchVC> weak = self();
    auto& centre = platform::NotificationCenter::defaultCenter();
    keyboardShowToken_ = centre.addObserver("UIKeyboardWillShowNotification", [weak](const platform::Notification& n) {
        if (auto s = weak.lock()) s->keyboardWillShow(n);
    });
    keyboardHideToken_ = centre.addObserver("UIKeyboardWillHideNotification", [weak](const platform::Notification&) {
        if (auto s = weak.lock()) s->keyboardWillHide();
    });

    view()->setBackgroundColor(Color::white());
    // The order of these two calls sets the stacking: sections at the bottom, the mask over them,
    // the suggestion table on top. The suggestions therefore stay bright and usable while the mask
    // dims the words.
    buildSections();
    makeSuggestionTable();
    loadHotWords();
    makeSearchBox();
    makeBackButton();
}

// The screen's static parts: the history and hot sections and the mask over them.
void VSearchVC::buildSections() {
    const auto screen = platform::Screen::bounds();
    std::weak_ptr<VSearchVC> weak = self();

    Section history = makeSection(screen.width, "历史搜索", platform::Image::named("find_delete"));
    Section hot = makeSection(screen.width, "热门搜索", platform::Image::named("find_refresh"));
    handleControlEvent(*history.action, ui::ControlEvent::TouchDown, [weak](ui::Control&) {
        if (auto s = weak.lock()) s->clearHistory();
    });
    handleControlEvent(*hot.action, ui::ControlEvent::TouchDown, [weak](ui::Control&) {
        if (auto s = weak.lock()) s->loadHotWords();
    });
    view()->addSubview(history.view);
    view()->addSubview(hot.view);

    // The mask covers everything below the navigation bar. While it shows, a tap on a word meets
    // the mask instead and only puts the keyboard away.
    auto mask = ui::make<ui::View>(ui::Rect{0, kNavigationBarBottom, screen.width, screen.height - kNavigationBarBottom});
    mask->setBackgroundColor(Color::rgb(0, 0, 0, 0.3));
    mask->setHidden(true);
    // Giving up the field's focus makes the keyboard leave, and keyboardWillHide then hides the
    // mask; the tap does not hide it directly.
    mask->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto s = weak.lock(); s && s->searchTextField) s->searchTextField->resignFirstResponder();
    }));
    view()->addSubview(mask);

    // The members are weak, so they may be set only from views already added above; otherwise they
    // would expire when this method returns.
    historySearchView = history.view;
    historyButtonsView = history.buttons;
    clearHistoryButton = history.action;
    hotSearchView = hot.view;
    hotButtonsView = hot.buttons;
    refreshHotButton = hot.action;
    maskView = mask;
}

void VSearchVC::makeSuggestionTable() {
    const auto screen = platform::Screen::bounds();
    tableView = ui::make<ui::TableView>(
        ui::Rect{0, kNavigationBarBottom, screen.width, screen.height - kNavigationBarBottom}, ui::TableView::Style::Plain);
    tableView->registerClass<ui::TableViewCell>(kSuggestionCell);
    tableView->setDataSource(self());
    tableView->setDelegate(self());
    // Stays hidden until textChanged sees a text that is not empty.
    tableView->setHidden(true);
    view()->addSubview(tableView);
}

void VSearchVC::makeSearchBox() {
    const double width = platform::Screen::bounds().width - 60;
    customNavigationView = ui::make<ui::View>(ui::Rect{0, 0, width, 30});
    customNavigationView->setBackgroundColor(Color::white());
    customNavigationView->layer().setCornerRadius(5);

    searchTextField = ui::make<ui::TextField>(ui::Rect{10, 0, width - 20, 30});
    searchTextField->setReturnKeyType(ui::TextField::ReturnKey::Search);
    searchTextField->setPlaceholder(kPlaceholder);
    searchTextField->setFont(Font::systemFontOfSize(16));
    searchTextField->setTintColor(Color::rgb(170, 170, 170));
    searchTextField->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(self()));
    std::weak_ptr<VSearchVC> weak = self();
    searchTextField->addAction(
        [weak](ui::Control&) {
            if (auto s = weak.lock()) s->textChanged();
        },
        ui::ControlEvent::EditingChanged);
    customNavigationView->addSubview(searchTextField);

    // Lies over the last 16 points of the field: on a screen 375 wide the box is 315 wide, the
    // field spans x 10 to 305 and the image x 289 to 305.
    auto magnifier = ui::make<ui::ImageView>(ui::Rect{width - 26, 7, 16, 16});
    magnifier->setImage(platform::Image::named("find_search"));
    customNavigationView->addSubview(magnifier);

    // The box hangs around a tiny title view, centred on it; the container passes touches on.
    navEmbbedView = ui::make<LargeTouchView>(ui::Rect{0, 0, 10, 10});
    navEmbbedView->setBackgroundColor(Color::clear());
    navEmbbedView->addSubview(customNavigationView);
    // The point is in the title view's own coordinates, whose middle is (5, 5), so the box sits 20
    // points to the right of it. On a screen 375 wide it spans x -132.5 to 182.5, almost wholly
    // outside the 10-point title view; without the container's touch handling the field could not
    // be reached.
    customNavigationView->setCenter({25, 5});
    navigationItem().setTitleView(navEmbbedView);
}

void VSearchVC::makeBackButton() {
    auto back = ui::make<ui::Button>(ui::Rect{0, 0, 34, 44});
    const auto image = platform::Image::named("find_back");
    back->setImage(image, ui::ControlStates::Normal);
    back->setImage(image, ui::ControlStates::Highlighted);
    std::weak_ptr<VSearchVC> weak = self();
    handleControlEvent(*back, ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        auto s = weak.lock();
        if (!s) return;
        if (s->searchTextField) s->searchTextField->resignFirstResponder();
        if (auto nav = s->navigationController()) nav->popViewControllerAnimated(true);
    });
    navigationItem().setLeftBarButtonItem(ui::BarButtonItem::withCustomView(back));
}

void VSearchVC::colourBar() {
    // The bar belongs to the navigation controller and is shared by its screens, so the colour is
    // set again at each appearance.
    if (auto nav = navigationController()) nav->navigationBar().setBarTintColor(kBarColour);
}

void VSearchVC::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, animated);
    colourBar();
    navigationItem().setTitleView(navEmbbedView);
    // Reading the history here is what lists a keyword searched just before, once the reader comes
    // back from the result page.
    refreshHistorySection();
    refreshHotSection();
}

void VSearchVC::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    // Brings up the keyboard on each appearance, also on the way back from a result page, and
    // keyboardWillShow then shows the mask.
    if (searchTextField) searchTextField->becomeFirstResponder();
}

void VSearchVC::showMessage(const std::string& text, double seconds) {
    CLMsgBox::sharedInstance().showHUDTextOnly(text, seconds, view());
}

// Only adds buttons: the caller must empty the container first, or the old words stay beneath the
// new ones. Places are worked out for the whole screen's width, which is also the container's
// width.
int VSearchVC::layOutWords(const std::shared_ptr<ui::View>& container, const std::vector<std::string>& words) {
    const auto flow = SearchWordFlow::layoutWords(words, platform::Screen::bounds().width);
    std::weak_ptr<VSearchVC> weak = self();
    for (std::size_t i = 0; i < words.size(); ++i) {
        // The flow has one placement for each word, in the same order, so one index serves both.
        const auto& place = flow[i];
        auto button = ui::make<ui::Button>(ui::Rect{place.x, place.y(), place.width, SearchWordFlow::kButtonHeight});
        button->setBackgroundColor(Color::clear());
        button->setTitle(words[i], ui::ControlStates::Normal);
        button->setTitleColor(kWordColour, ui::ControlStates::Normal);
        button->titleLabel()->setFont(SearchWordFlow::font());
        // A touch that starts on a word and slides off still searches it.
        handleControlEvent(*button, ui::ControlEvent::TouchDown, [weak](ui::Control& control) {
            auto s = weak.lock();
            auto* word = dynamic_cast<ui::Button*>(&control);
            // The button's title is the keyword itself, so changing how a title is displayed would
            // also change what is searched.
            if (s && word) s->searchWithKeyword(word->titleForState(ui::ControlStates::Normal).value_or(""));
        });
        container->addSubview(button);
    }
    return SearchWordFlow::lineBreaks(flow);
}

void VSearchVC::refreshHistorySection() {
    auto section = historySearchView.lock();
    auto buttons = historyButtonsView.lock();
    if (!section || !buttons) return;
    section->setY(SearchWordFlow::kSectionsTop);
    historySearchArr = DBOperator_search_history::getSearchHistoryList();
    // Loops over a copy, because removing a button changes the container's own list of subviews.
    for (const auto& button : std::vector<std::shared_ptr<ui::View>>(buttons->subviews())) button->removeFromSuperview();
    if (historySearchArr.empty()) {
        // heightOfHistorySearch keeps its former value here, which does no harm: hotSectionTop
        // ignores the height while the section is hidden and gives 84.
        section->setHidden(true);
        return;
    }
    section->setHidden(false);
    std::vector<std::string> words;
    for (const auto& row : historySearchArr) words.push_back(strValue(row, "keyword", ""));
    // For example, words 100, 120 and 130 wide on a screen 375 wide: the first two start at x 16
    // and 131, the third would run from 266 to 396, past 360, and starts a second line. One break
    // gives 67 + 35 = 102, the container gets 102 - 45 = 57, just enough for a button at y 35, and
    // the hot section starts at 84 + 102 = 186.
    heightOfHistorySearch = SearchWordFlow::historyHeight(layOutWords(buttons, words));
    section->setHeight(heightOfHistorySearch);
    buttons->setHeight(heightOfHistorySearch - kHeadingHeight);
}

void VSearchVC::refreshHotSection() {
    auto section = hotSearchView.lock();
    auto buttons = hotButtonsView.lock();
    auto history = historySearchView.lock();
    if (!section || !buttons) return;
    // Reads what refreshHistorySection left behind, so that method must have run first; otherwise
    // the hot section is placed by an outdated height.
    const bool historyShown = history && !history->isHidden();
    section->setY(SearchWordFlow::hotSectionTop(historyShown, heightOfHistorySearch));
    for (const auto& button : std::vector<std::shared_ptr<ui::View>>(buttons->subviews())) button->removeFromSuperview();
    const auto words = SearchWordFlow::wordsIn(hotListArr, "keyword");
    if (!words.empty()) layOutWords(buttons, words);
    // The number of lines plays no part here: the section is 200 high with words and 45, the
    // heading alone, without.
    section->setHeight(SearchWordFlow::hotSectionHeight(!words.empty()));
}

void VSearchVC::clearHistory() {
    // An empty list ends the test before the delete runs. That leaves two ways to the toast below,
    // told apart by the same list: still empty means there was nothing to delete, not empty means
    // the delete failed.
    if (!historySearchArr.empty() && DBOperator_search_history::deleteSearchHistory()) {
        historySearchArr.clear();
        // Reads the table again, now empty, and hides the section; the hot section then moves up
        // to 84.
        refreshHistorySection();
        refreshHotSection();
        return;
    }
    ViewUtils::showToast(historySearchArr.empty() ? kNoHistory : kDeleteFailed);
}

void VSearchVC::loadHotWords() {
    std::weak_ptr<VSearchVC> weak = self();
    NetHTTPServer::requestWithURLString("hotsearch", Value(), "GET", NetHTTPServer::kEncryptOptionPlain,
                                        [weak](const Value& info, const std::optional<std::string>& error) {
                                            if (auto s = weak.lock()) s->onHotWords(info, error);
                                        });
}

void VSearchVC::onHotWords(const Value& info, const std::optional<std::string>& error) {
    // On a failed request the list kept from an earlier reply stands in. The message appears only
    // if that holds no usable word either, so a reader with cached words sees no error.
    if (error) {
        const auto cached = ComicCacheManager::cachedSearchHistoryDateInfo();
        hotListArr = cached && cached->is_array() ? *cached : Value::array();
        if (SearchWordFlow::wordsIn(hotListArr, "keyword").empty()) showMessage(kNoHotWords, kNoHotWordsSeconds);
    } else if (info.is_object() && !info.empty()) {
        const Value* list = valueAtPath(info, "hotWordsList");
        hotListArr = list && list->is_array() ? *list : Value::array();
        ComicCacheManager::cachedSearchDateInfo(hotListArr);
    } else {
        // A reply without error but with nothing in it leaves the words on show as they are.
        return;
    }
    // The hot section is placed by the history section, so both are laid out again, in this order.
    refreshHistorySection();
    refreshHotSection();
}

void VSearchVC::textChanged() {
    if (!searchTextField || !tableView) return;
    const std::string text = searchTextField->text();
    // Emptying the field uncovers the word sections and sends nothing. A reply still under way may
    // fill the table, but it does not show it again.
    if (text.empty()) {
        tableView->setHidden(true);
        return;
    }
    tableView->setHidden(false);
    // The number is taken before sending and travels with the reply. Until that reply comes, the
    // table shows the rows of the previous one.
    const unsigned long long sequence = ++suggestionsSent_;
    std::weak_ptr<VSearchVC> weak = self();
    NetHTTPServer::requestWithURLString("searchindex", Value{{"name", text}, {"type", "2"}}, "GET",
                                        NetHTTPServer::kEncryptOptionPlain,
                                        [weak, sequence](const Value& info, const std::optional<std::string>& error) {
                                            if (auto s = weak.lock()) s->onSuggestions(info, error, sequence);
                                        });
}

void VSearchVC::onSuggestions(const Value& info, const std::optional<std::string>& error, unsigned long long sequence) {
    // A reply for an earlier text than the suggestions on show has nothing to say any more.
    if (sequence < suggestionsShown_) return;
    if (error) {
        showMessage(kNetworkError, kNetworkErrorSeconds);
        return;
    }
    if (!info.is_object() || info.empty()) return;
    // Set only for a reply that is put on show. A failed or empty reply does not count, so an
    // earlier request answered after it can still supply suggestions.
    suggestionsShown_ = sequence;
    Value rows = Value::array();
    // Only suggestions that name something can be shown and searched.
    for (const auto& name : SearchWordFlow::wordsIn(arrayValue(info, "data.items").value_or(Value()), "name"))
        rows.push_back(Value{{"name", name}});
    // The row count, the cells and the selection all read this array by row number, so the table
    // must be reloaded whenever it is replaced.
    searchResultArr = std::move(rows);
    if (tableView) tableView->reloadData();
}

int VSearchVC::tableViewNumberOfRowsInSection(ui::TableView&, int) { return static_cast<int>(searchResultArr.size()); }

std::shared_ptr<ui::TableViewCell> VSearchVC::tableViewCellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) {
    auto cell = table.dequeueReusableCellWithIdentifier(kSuggestionCell, path);
    if (path.row >= 0 && path.row < static_cast<int>(searchResultArr.size()))
        cell->textLabel()->setText(strValue(searchResultArr[static_cast<std::size_t>(path.row)], "name", ""));
    return cell;
}

void VSearchVC::tableViewDidSelectRowAtIndexPath(ui::TableView&, ui::IndexPath path) {
    // A reply can replace the list at any time, so the row is checked against its present length
    // before it is used.
    if (path.row < 0 || path.row >= static_cast<int>(searchResultArr.size())) return;
    searchWithKeyword(strValue(searchResultArr[static_cast<std::size_t>(path.row)], "name", ""));
}

bool VSearchVC::textFieldShouldReturn(ui::TextField& field) {
    // The text is searched exactly as typed, spaces and all.
    const std::string text = field.text();
    if (text.empty()) {
        ViewUtils::showToast(kEmptyText);
    } else {
        searchWithKeyword(text);
    }
    return true;
}

void VSearchVC::searchWithKeyword(const std::string& keyword) {
    // An empty keyword can arrive from a history row without one, since its button has an empty
    // title; the event then carries "unknown", while the search itself sends the empty name.
    platform::AnalyticsSDK::event("search", std::map<std::string, std::string>{{"title", keyword.empty() ? "unknown" : keyword}});
    // The search runs either way; the history list is read from the table, so a keyword not kept
    // is simply not listed.
    (void)DBOperator_search_history::insertSearchHistoryWithKeyword(keyword, kKeyType);
    // onSearch takes the loading sign off this same view, so the two must name the same one.
    if (tableView) CLMsgBox::sharedInstance().showHUDLoading(tableView);

    std::weak_ptr<VSearchVC> weak = self();
    // Asks for the first page of 20; onSearch tells the list screen the same page number with
    // setPrePage(0), so the two belong together.
    const Value params = {{"name", keyword}, {"type", "2"},         {"pindex", "0"},
                          {"psize", "20"},   {"channelid", searchChannelId()}, {"version", "2"}};
    NetHTTPServer::requestWithURLString("searchbookauthor", params, "GET", NetHTTPServer::kEncryptOptionPlain,
                                        [weak, keyword](const Value& info, const std::optional<std::string>& error) {
                                            if (auto s = weak.lock()) s->onSearch(keyword, info, error);
                                        });
}

void VSearchVC::onSearch(const std::string& keyword, const Value& info, const std::optional<std::string>& error) {
    // Comes before every early return, or a failed or empty reply would leave the loading sign
    // standing.
    if (tableView) CLMsgBox::sharedInstance().hideHUDInView(tableView);
    if (error) {
        showMessage(kNetworkError, kNetworkErrorSeconds);
        return;
    }
    if (!info.is_object() || info.empty()) return;
    auto nav = navigationController();
    if (!nav) return;
    // The server's total decides which page opens, not the number of items in the reply.
    if (intValue(info, "data.totalcount") != 0) {
        auto list = std::make_shared<BooksListViewController>();
        list->refreshData(arrayValue(info, "data.items").value_or(Value()));
        list->setTitleStr(keyword);
        list->setPrePage(0);
        nav->pushViewController(list, true);
    } else {
        auto none = std::make_shared<FindNoResultVC>();
        none->setTitleStr(keyword);
        nav->pushViewController(none, true);
    }
    // Leaves the word sections uncovered for the reader's return; the text stays in the field.
    if (tableView) tableView->setHidden(true);
    if (searchTextField) searchTextField->resignFirstResponder();
}

void VSearchVC::keyboardWillShow(const platform::Notification& note) {
    // Stays 0 when the notification carries no frame or height, and the table then reaches the
    // bottom of the screen.
    double height = 0;
    if (note.userInfo) {
        if (const Value* frame = valueAtPath(*note.userInfo, "UIKeyboardFrameEndUserInfoKey")) {
            height = realOfValue(frame->value("height", Value())).value_or(0);
        }
    }
    if (tableView) {
        const auto screen = platform::Screen::bounds();
        // Ends the table at the keyboard's top so that its last rows can be scrolled into view: on
        // a screen 667 high with a keyboard of 258, 667 - 258 - 64 = 345.
        tableView->setHeight(screen.height - height - tableView->y());
    }
    if (auto mask = maskView.lock()) mask->setHidden(false);
}

void VSearchVC::keyboardWillHide() {
    if (auto mask = maskView.lock()) mask->setHidden(true);
}

void registerSearchScreen() {
    // The factory ignores its parameters and makes a new screen for each request.
    ScreenRegistry::registerScreen(ScreenKind::Search,
                                   [](const Value&) -> std::shared_ptr<ui::ViewController> { return std::make_shared<VSearchVC>(); });
}
