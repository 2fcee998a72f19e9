/*
 * Fills a two-section grid from two independent network requests and turns taps on it into ways
 * out of the reader. Loading the view builds the grid and then sends both requests; each reply is
 * checked, stored in comicItems or adItems, and shown by reloading the whole grid. The grid
 * callbacks answer from those two fields, so they also work before a reply has come. Both exits
 * pass through leaveReader, which ends the reading, pops the stack and switches the tab in that
 * order. The network callbacks hold the page weakly, so a reply that comes after the page is gone
 * is dropped.
 */
#include "reader/panels/DevaveVoMorePartVC.h"

#include <utility>

#include "catalogue/PushHelper.h"
#include "core/net/NetHTTPServer.h"
#include "core/net/NetworkService.h"
#include "core/store/BigBook.h"
#include "core/store/DBOperator_bigbook_info.h"
#include "core/util/CLMsgBox.h"
#include "core/util/M2DeviceHelper.h"
#include "core/util/ValuePath.h"
#include "frame/AdvertiseGroups.h"
#include "frame/AppDelegate.h"
#include "frame/ScreenRegistry.h"
#include "frame/TabBarVC.h"
#include "platform/device/Screen.h"
#include "platform/foundation/DecimalText.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/NavigationController.h"
#include "reader/panels/DevaveVoMoreComicCell.h"
#include "reader/panels/DevaveVoMoreFastOptionCell.h"

namespace ui = platform::ui;
using platform::Value;

namespace {

constexpr double kSideInset = 12;
constexpr double kPhoneSpacing = 12;
constexpr double kPadSpacing = 20;
constexpr double kLineSpacing = 5;
constexpr double kPadHeaderHeight = 294;

// Feeds both the cell width in comicCellSize and the gap given to the layout; if the two differed,
// a row could no longer hold its three or five cells.
double interItemSpacing() { return M2DeviceHelper::isIpadSeries() ? kPadSpacing : kPhoneSpacing; }

// The length in bytes of the white space (not line breaks) that starts `text` at `at`: blanks,
// tabs and the Unicode spaces, so that an author typed with a wide space is trimmed too.
std::size_t spaceAt(const std::string& text, std::size_t at) {
    // In UTF-8 these take one to three bytes: the blank one, U+00A0 two, U+3000 three.
    // trimmedSpaces relies on three being the longest.
    static const char* const kSpaces[] = {" ", "\t", "\u00a0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003",
                                          "\u2004", "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200a",
                                          "\u202f", "\u205f", "\u3000"};
    for (const char* space : kSpaces) {
        const std::string_view s(space);
        // compare cuts its range at the end of the text, so a space longer than the bytes left
        // does not match. `at` must not lie beyond the text's end, where compare throws.
        if (text.compare(at, s.size(), s) == 0) return s.size();
    }
    return 0;
}

std::string trimmedSpaces(const std::string& text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const std::size_t n = spaceAt(text, begin);
        if (n == 0) break;
        begin += n;
    }
    std::size_t end = text.size();
    while (end > begin) {
        // Step back over one space of any of the widths above.
        std::size_t found = 0;
        // The match must fill exactly the bytes up to `end`. For "A" followed by U+3000 (4 bytes),
        // widths 1 and 2 land inside the wide space and fail, width 3 matches, and `end` goes from
        // 4 to 1. The second bound keeps the step from crossing `begin`.
        for (std::size_t width = 1; width <= 3 && width <= end - begin; ++width) {
            if (spaceAt(text, end - width) == width) {
                found = width;
                break;
            }
        }
        if (found == 0) break;
        end -= found;
    }
    // For a text of nothing but spaces `begin` has reached the end, so the result is empty.
    return text.substr(begin, end - begin);
}

// Split at every single space: two spaces in a row give an empty word between them.
Value wordsOf(const std::string& text) {
    Value words = Value::array();
    std::size_t start = 0;
    for (std::size_t space; (space = text.find(' ', start)) != std::string::npos; start = space + 1)
        words.push_back(text.substr(start, space - start));
    // The piece after the last space is added unconditionally, so an empty text gives a list of
    // one empty word, not an empty list.
    words.push_back(text.substr(start));
    return words;
}

// A recommended comic the page can show and open: a dictionary naming a comic by a decimal id. One
// without a cover address shows the placeholder cover.
bool isShowableComic(const Value& item) {
    if (!item.is_object()) return false;
    auto id = item.find("bigbook_id");
    if (id == item.end()) return false;
    // A numeric id must be above zero; a text id passes if decimalValue can read it.
    return (id->is_number_integer() && id->get<long long>() > 0) ||
           (id->is_string() && platform::decimalValue(id->get<std::string>()));
}

}  // namespace

DevaveVoMorePartVC::~DevaveVoMorePartVC() {
    // The grid may be held elsewhere for longer than the page, so it must not go on asking a
    // destroyed page for cells. A page whose view was never loaded has no grid.
    if (grid_) {
        grid_->setDataSource({});
        grid_->setDelegate({});
    }
}

Value DevaveVoMorePartVC::recommendationParams(long long bigBookId) {
    Value authorWords = Value::array();
    std::string subject;
    // A missing row, or a row that makes no book, leaves both defaults in place, so the request
    // still goes out with the shelf alone.
    if (auto row = DBOperator_bigbook_info::queryBigbookInfoWithId(bigBookId)) {
        if (auto book = BigBook::bookWithDictionary(*row)) {
            if (book->bigbook_author) authorWords = wordsOf(trimmedSpaces(*book->bigbook_author));
            subject = book->subject_name.value_or("");
        }
    }
    Value shelf = Value::array();
    for (const auto& collected : DBOperator_bigbook_info::getCollectedBigBooks(false)) {
        auto it = collected.find("bigbook_id");
        if (it == collected.end()) continue;
        // An id that has no text form is left out of the list; it does not stop the request.
        if (auto text = textOfValue(*it)) shelf.push_back(*text);
    }
    return Value{{"bigbookid", std::move(shelf)}, {"authorname", std::move(authorWords)}, {"subjectname", subject}};
}

platform::Size DevaveVoMorePartVC::comicCellSize() {
    const double width = platform::Screen::bounds().width;
    const double g = interItemSpacing();
    // Five columns have four gaps and three columns have two. A phone 375 wide gives (375 - 24 -
    // 24) / 3 = 109; an iPad 768 wide gives (768 - 24 - 80) / 5 = 132.8.
    const double c = M2DeviceHelper::isIpadSeries() ? (width - 2 * kSideInset - 4 * g) / 5 : (width - 2 * kSideInset - 2 * g) / 3;
    // The height follows the width, with 20 points added: a cell 109 wide is 161.7 high.
    return {c, c * 1.3 + 20};
}

platform::Size DevaveVoMorePartVC::headerSize() {
    const double width = platform::Screen::bounds().width;
    return {width, M2DeviceHelper::isIpadSeries() ? kPadHeaderHeight : width / 2};
}

void DevaveVoMorePartVC::viewDidLoad() {
    BaseVC::viewDidLoad();
    // takeRecommendation appends, so the list has to start empty each time the view is loaded.
    comicItems.clear();
    setNavigationTitle(kTitle);

    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    const auto box = view()->bounds();
    grid_ = ui::make<ui::CollectionView>(ui::Rect{0, 64, box.size.width, box.size.height - 64}, layout);
    grid_->setBackgroundColor(platform::Color::white());
    DevaveVoMoreComicCell::registerNib();
    // The three reuse identifiers must be registered before the grid asks for content, because the
    // callbacks below dequeue by them.
    grid_->registerNibForCell(DevaveVoMoreComicCell::kNibName, kComicCellId);
    grid_->registerClassForSupplementaryView<DevaveVoMoreAdHeaderView>(ui::elementKindSectionHeader, kSectionHeaderViewId);
    grid_->registerClassForCell<DevaveVoMoreFastOptionCell>(kFastOptionCellId);
    // shared_from_this needs a page already owned by a shared_ptr, which is why this is done here
    // and not in a constructor.
    auto self = std::dynamic_pointer_cast<DevaveVoMorePartVC>(shared_from_this());
    grid_->setDataSource(self);
    grid_->setDelegate(self);
    view()->addSubview(grid_);
    collectionView = grid_;

    // Sent last, so that the grid is there to reload whenever a reply arrives. The two replies may
    // come in either order, and each one fills only its own part.
    requestRecommendation();
    requestAdvertisements();
}

void DevaveVoMorePartVC::viewWillAppear(bool animated) {
    BaseVC::viewWillAppear(animated);
    setBackSwipeEnabled(false);
}

void DevaveVoMorePartVC::viewWillDisappear(bool animated) {
    BaseVC::viewWillDisappear(animated);
    setBackSwipeEnabled(true);
}

// The recognizer belongs to the navigation controller, not to this page, so switching it off lasts
// beyond the page until viewWillDisappear switches it on again. Without a controller or a
// recognizer nothing happens.
void DevaveVoMorePartVC::setBackSwipeEnabled(bool enabled) {
    auto nav = navigationController();
    if (!nav) return;
    if (auto swipe = nav->interactivePopGestureRecognizer()) swipe->setEnabled(enabled);
}

void DevaveVoMorePartVC::requestRecommendation() {
    std::weak_ptr<DevaveVoMorePartVC> weak = std::dynamic_pointer_cast<DevaveVoMorePartVC>(shared_from_this());
    NetHTTPServer::requestWithURLString(kAction, recommendationParams(bigBookId), "POST", NetHTTPServer::kEncryptOptionPlain,
                                        [weak](const Value& info, const std::optional<std::string>& error) {
                                            if (auto self = weak.lock()) self->takeRecommendation(info, error);
                                        });
}

void DevaveVoMorePartVC::takeRecommendation(const Value& info, const std::optional<std::string>& error) {
    // A failed request leaves comicItems as it is and does not reload; an empty reply or one that
    // is not a dictionary ends silently.
    if (error) {
        showNetworkError();
        return;
    }
    if (!info.is_object() || info.empty()) return;
    // The order of the keys is the order on the page: subject comics first, then the top ones. A
    // list that is missing or not an array is skipped without losing the other. Nothing is merged,
    // so a comic in both lists appears twice.
    for (const char* key : {"subjectBigBooks", "topBigBooks"}) {
        auto list = info.find(key);
        if (list == info.end() || !list->is_array()) continue;
        for (const auto& item : *list)
            if (isShowableComic(item)) comicItems.push_back(item);
    }
    if (grid_) grid_->reloadData();
}

void DevaveVoMorePartVC::requestAdvertisements() {
    std::weak_ptr<DevaveVoMorePartVC> weak = std::dynamic_pointer_cast<DevaveVoMorePartVC>(shared_from_this());
    NetworkService::advertiseListWithPlatform(
        AdvertiseGroups::platformType(), kAdGroup,
        [weak](const std::optional<NetworkService::ModelList<AdvertiseItem>>& result, const NetworkService::ErrorText& error) {
            auto self = weak.lock();
            if (!self) return;
            if (error) {
                self->showNetworkError();
                return;
            }
            // With no advertisements adItems stays null, and the header is then provided without a
            // list.
            if (!result || result->empty()) return;
            // The list is copied out of the reply into an object the page shares with the header,
            // since the reply is only lent for the duration of the call.
            self->adItems = std::make_shared<DevaveVoMoreAdHeaderView::ItemList>(*result);
            if (self->grid_) self->grid_->reloadData();
        });
}

void DevaveVoMorePartVC::showNetworkError() { CLMsgBox::sharedInstance().showHUDTextOnly(kNetworkError, kErrorSeconds, view()); }

std::shared_ptr<ui::NavigationController> DevaveVoMorePartVC::leaveReader() {
    // Taken before anything is left, because once the page is popped it can no longer be relied on
    // to find its controller. The callers must keep the page alive through this method, as members
    // are still used after quitReader.
    auto nav = navigationController();
    // The host is held weakly; if it is gone or was never set, the pop and the tab switch still
    // take place.
    if (auto host = homeVC.lock()) host->quitReader();
    if (nav) nav->popToRootViewControllerAnimated(false);
    if (auto app = currentAppDelegate(); app && app->tabBarVC) app->tabBarVC->switchToIndex(kBookCityTab);
    return nav;
}

void DevaveVoMorePartVC::bookCityButtonPressed() {
    auto keep = shared_from_this();  // the pop lets the page go
    leaveReader();
}

void DevaveVoMorePartVC::openComic(const Value& comic) {
    // `comic` may refer to an element of this page's own comicItems, so the page has to outlive
    // the whole call.
    auto keep = shared_from_this();
    const Value id = comic.is_object() && comic.contains("bigbook_id") ? comic["bigbook_id"] : Value();
    auto nav = leaveReader();
    // The detail page can only be pushed once the stack is back at its root, or the pop would
    // remove it again. Without a controller the reader is left but no detail page opens. A comic
    // lacking an id passes a null value on.
    if (nav) PushHelper::push2DetailVCWithNav(nav, id);
}

int DevaveVoMorePartVC::collectionViewNumberOfItemsInSection(ui::CollectionView&, int section) {
    // The second section is empty until the recommendations arrive, while the option cell is there
    // from the start.
    return section == 0 ? 1 : static_cast<int>(comicItems.size());
}

std::shared_ptr<ui::CollectionViewCell> DevaveVoMorePartVC::collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                                                ui::IndexPath path) {
    if (path.section == 0) {
        auto cell = view.dequeueReusableCellWithReuseIdentifier(kFastOptionCellId, path);
        if (auto option = std::dynamic_pointer_cast<DevaveVoMoreFastOptionCell>(cell)) {
            // The page owns the grid and so, through it, the button; a strong reference in the
            // action would close a cycle and the page would never be freed.
            std::weak_ptr<DevaveVoMorePartVC> weak = std::dynamic_pointer_cast<DevaveVoMorePartVC>(shared_from_this());
            option->bookCityButton->addTarget(weak, "bookCityButtonPressed",
                                              [weak](ui::Control&) {
                                                  if (auto self = weak.lock()) self->bookCityButtonPressed();
                                              },
                                              ui::ControlEvent::TouchUpInside);
        }
        return cell;
    }
    auto cell = view.dequeueReusableCellWithReuseIdentifier(kComicCellId, path);
    auto comic = std::dynamic_pointer_cast<DevaveVoMoreComicCell>(cell);
    // An index outside the list returns the cell without filling it.
    if (comic && path.item() >= 0 && path.item() < static_cast<int>(comicItems.size()))
        comic->refreshComicCellWithModel(comicItems[path.item()], path);
    return cell;
}

std::shared_ptr<ui::CollectionReusableView> DevaveVoMorePartVC::collectionViewViewForSupplementaryElementOfKind(
    ui::CollectionView& view, const std::string& kind, ui::IndexPath path) {
    if (kind != ui::elementKindSectionHeader) return nullptr;
    auto reusable = view.dequeueReusableSupplementaryViewOfKind(kind, kSectionHeaderViewId, path);
    if (auto header = std::dynamic_pointer_cast<DevaveVoMoreAdHeaderView>(reusable)) {
        header->setHomeVC(shared_from_this());
        // Before the advertisements arrive the header is shown without a list; the reload in
        // requestAdvertisements brings it here again with one.
        if (adItems && !adItems->empty()) header->setAdItems(adItems);
    }
    return reusable;
}

void DevaveVoMorePartVC::collectionViewDidSelectItemAtIndexPath(ui::CollectionView&, ui::IndexPath path) {
    // The quick-option cell answers through its button only.
    if (path.section != 1 || path.item() < 0 || path.item() >= static_cast<int>(comicItems.size())) return;
    openComic(comicItems[path.item()]);
}

std::optional<platform::Size> DevaveVoMorePartVC::collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView&,
                                                                                           ui::CollectionViewLayout&,
                                                                                           ui::IndexPath path) {
    // The option cell spans the full screen width, which fits only because its section has no side
    // insets.
    if (path.section == 0) return platform::Size{platform::Screen::bounds().width, DevaveVoMoreFastOptionCell::kHeight};
    return comicCellSize();
}

std::optional<ui::EdgeInsets> DevaveVoMorePartVC::collectionViewLayoutInsetForSectionAtIndex(ui::CollectionView&,
                                                                                           ui::CollectionViewLayout&,
                                                                                           int section) {
    if (section == 0) return ui::EdgeInsets{};
    // The same inset on both sides that comicCellSize subtracts from the screen width; change them
    // together.
    return ui::EdgeInsets{0, kSideInset, 0, kSideInset};
}

std::optional<double> DevaveVoMorePartVC::collectionViewLayoutMinimumLineSpacingForSectionAtIndex(ui::CollectionView&,
                                                                                                ui::CollectionViewLayout&,
                                                                                                int section) {
    return section == 0 ? 0 : kLineSpacing;
}

std::optional<double> DevaveVoMorePartVC::collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(
    ui::CollectionView&, ui::CollectionViewLayout&, int section) {
    return section == 0 ? 0 : interItemSpacing();
}

std::optional<platform::Size> DevaveVoMorePartVC::collectionViewLayoutReferenceSizeForHeaderInSection(ui::CollectionView&,
                                                                                                    ui::CollectionViewLayout&,
                                                                                                    int section) {
    if (section == 0) return headerSize();
    // A zero size leaves the recommended comics without a header, so the carousel appears only
    // above the first section.
    return platform::Size{0, 0};
}

void registerReaderEndPage() {
    ScreenRegistry::registerScreen(ScreenKind::ReaderEndPage, [](const Value& params) -> std::shared_ptr<ui::ViewController> {
        if (!params.is_object()) return nullptr;
        auto id = params.find("bigBookId");
        if (id == params.end()) return nullptr;
        std::optional<long long> bigBookId;
        // Numbers and texts take separate paths: 12 and "12" both give 12, while -1 or a fraction
        // such as 1.5 leaves the id unset and makes no page.
        if (id->is_number_integer() && id->get<long long>() >= 0) bigBookId = id->get<long long>();
        else if (id->is_string()) bigBookId = platform::decimalValue(id->get<std::string>());
        if (!bigBookId) return nullptr;
        auto page = std::make_shared<DevaveVoMorePartVC>();
        // Only the comic's id is set here. The host has to be given through setHomeVC by whoever
        // shows the page, otherwise leaving it ends no reading.
        page->setBigBookId(*bigBookId);
        return page;
    });
}
