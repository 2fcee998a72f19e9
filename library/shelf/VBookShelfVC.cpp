/*
 * Runs the shelf screen: three segment buttons switch between the history and collection lists,
 * shown by one child controller, and a separate download list laid over them. selectedStatus and
 * isEditMode are the shared state; the lists read both back through the delegate methods, so they
 * have to be set before a refresh is asked for. The lists answer with their items, which decides
 * how the two bar buttons look. Taps on rows come back through the delegate too and lead to the
 * detail page, the circle, the advertisement or the reader.
 */
#include "library/shelf/VBookShelfVC.h"

#include "catalogue/PushHelper.h"
#include "core/net/NetHTTPServer.h"
#include "core/store/DBOperator_bigbook_info.h"
#include "core/store/DBOperator_bigbook_readpart.h"
#include "core/store/DBOperator_book_download_table.h"
#include "core/store/DBOperator_book_info.h"
#include "core/store/DBOperator_part_download_table.h"
#include "core/store/DBOperator_read_history.h"
#include "core/util/CLMsgBox.h"
#include "core/util/SettingsKeys.h"
#include "core/util/Tool.h"
#include "core/util/ValuePath.h"
#include "core/util/ViewUtils.h"
#include "core/util/UIControlBlock.h"
#include "frame/AdvertisementJumpHelper.h"
#include "frame/CircleListJumpHelper.h"
#include "library/shelf/CollectionAndHistoryVC.h"
#include "platform/device/Screen.h"
#include "platform/sdk/AnalyticsSDK.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TabBarController.h"

namespace ui = platform::ui;

namespace {

// A static inside the function is built on first use, so a factory can be registered at any point
// of start-up.
VBookShelfVC::DownloadListFactory& downloadListFactory() {
    static VBookShelfVC::DownloadListFactory factory;
    return factory;
}

// The download segment's content while no download list is registered: an empty screen that
// covers the lists.
VBookShelfVC::DownloadList standInDownloadList() {
    VBookShelfVC::DownloadList list;
    list.controller = std::make_shared<ui::ViewController>();
    list.controller->view()->setBackgroundColor(platform::Color::rgb(247, 245, 248));
    list.operationBarShow = [](bool) {};
    return list;
}

// A template image is drawn in the tint colour of its view, so the buttons' setTintColor decides
// the colour seen.
platform::Image asTemplate(const platform::Image& image) {
    return image.withRenderingMode(platform::Image::RenderingMode::AlwaysTemplate);
}

}  // namespace

// The factory is consulted when setupDownloadView first needs a list; a later change does not
// replace a list already built.
void VBookShelfVC::setDownloadListFactory(DownloadListFactory factory) { downloadListFactory() = std::move(factory); }

VBookShelfVC::~VBookShelfVC() = default;

std::shared_ptr<VBookShelfVC> VBookShelfVC::self() { return std::static_pointer_cast<VBookShelfVC>(shared_from_this()); }

void VBookShelfVC::viewDidLoad() {
    BaseVC::viewDidLoad();
    // The title view with the three segment buttons.
    customNavigationV = ui::make<ui::View>(ui::Rect{0, 0, 180, 30});
    customNavigationV->setBackgroundColor(platform::Color::clear());
    const char* titles[] = {"历史", "收藏", "下载"};
    // Pointers to the members let the loop store each new button in its own field; the order has
    // to match titles.
    std::shared_ptr<ui::Button>* buttons[] = {&histroyBtn, &collectBtn, &downloadBtn};
    for (int i = 0; i < 3; ++i) {
        auto button = ui::make<ui::Button>(ui::Rect{60.0 * i, 0, 60, 30}, ui::Button::Type::Custom);
        button->setTitle(titles[i], ui::ControlStates::Normal);
        button->setTitleColor(platform::Color::white(), ui::ControlStates::Normal);
        button->setTitleColor(platform::Color::rgb(231, 55, 12), ui::ControlStates::Selected);
        // The combined state has its own entry so that a selected button keeps its colour while it
        // is pressed.
        button->setTitleColor(platform::Color::rgb(231, 55, 12), ui::ControlStates::Selected | ui::ControlStates::Highlighted);
        button->titleLabel()->setFont(platform::Font::systemFontOfSize(15));
        customNavigationV->addSubview(button);
        *buttons[i] = button;
    }
    // The order matters: the images and actions need the buttons, and selecting a segment
    // refreshes historyOrCollectVC, which therefore has to exist. The screen opens on the
    // collection segment, replacing the history status set one step earlier.
    setXibImage();
    creatBtnAction();
    setupHistoryOrCollectVC();
    changeSlectedSegmentWithBtn(collectBtn);
}

void VBookShelfVC::setXibImage() {
    const std::pair<platform::Image, platform::Image> images[] = {
        {platform::Image::named("shelf_left_nor"), platform::Image::named("shelf_left_sel")},
        {platform::Image::named("shelf_middle_nor"), platform::Image::named("shelf_middle_sel")},
        {platform::Image::named("shelf_right_nor"), platform::Image::named("shelf_right_sel")}};
    const std::shared_ptr<ui::Button> buttons[] = {histroyBtn, collectBtn, downloadBtn};
    for (int i = 0; i < 3; ++i) {
        const auto normal = asTemplate(images[i].first);
        const auto selected = asTemplate(images[i].second);
        buttons[i]->setBackgroundImage(normal, ui::ControlStates::Normal);
        buttons[i]->setBackgroundImage(selected, ui::ControlStates::Selected);
        buttons[i]->setBackgroundImage(selected, ui::ControlStates::Selected | ui::ControlStates::Highlighted);
        buttons[i]->setTintColor(platform::Color::white());
    }
}

void VBookShelfVC::creatBtnAction() {
    std::weak_ptr<VBookShelfVC> weak = self();
    for (const auto& button : {histroyBtn, collectBtn, downloadBtn}) {
        // The handler is kept by the button itself, so it holds the button weakly to avoid a
        // cycle.
        std::weak_ptr<ui::Button> weakButton = button;
        handleControlEvent(*button, ui::ControlEvent::TouchUpInside, [weak, weakButton](ui::Control&) {
            auto me = weak.lock();
            auto tapped = weakButton.lock();
            if (me && tapped) me->changeSlectedSegmentWithBtn(tapped);
        });
    }
}

void VBookShelfVC::setupHistoryOrCollectVC() {
    historyOrCollectVC = std::make_shared<CollectionAndHistoryVC>();
    // The delegate and the status are in place before the lists' view is added, so a question from
    // the lists already has an answer.
    historyOrCollectVC->delegate = self();
    selectedStatus = kStatusHistory;
    view()->addSubview(historyOrCollectVC->view());
}

void VBookShelfVC::installTitleView() {
    // Inside a tab bar controller the title goes on that controller's navigation item; standing
    // alone, the screen uses its own. The two bar buttons follow the same rule.
    if (auto tabs = tabBarController()) tabs->navigationItem().setTitleView(customNavigationV);
    else navigationItem().setTitleView(customNavigationV);
}

void VBookShelfVC::viewWillAppear(bool animated) {
    BaseVC::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, animated);
    installTitleView();
    // Coming back to the screen ends edit mode. The flag is cleared before the lists load, since
    // they ask for it through the delegate.
    isEditMode = false;
    historyOrCollectVC->loadLocalHistoryAndCollectData();
    // The downloads are queried again because the set of books may have changed while the screen
    // was away.
    if (selectedStatus == kStatusDownload) setupDownloadView();
}

void VBookShelfVC::refreshNavigationV() {
    // The tab may be selected before its view was ever shown: the buttons are made with the view.
    (void)view();
    setLeftNavigationBarItem();
    setRightNavigationBarItem();
    installTitleView();
}

std::shared_ptr<ui::Button> VBookShelfVC::makeBarButton() {
    auto button = ui::make<ui::Button>(ui::Rect{0, 0, 45, 44}, ui::Button::Type::Custom);
    button->setTintColor(platform::Color::white());
    button->imageView()->setContentMode(ui::ContentMode::ScaleAspectFit);
    return button;
}

void VBookShelfVC::setLeftNavigationBarItem() {
    // The button and its handler are made once and kept; later calls only wrap the same button in
    // a new bar item.
    if (!leftBtn) {
        leftBtn = makeBarButton();
        leftBtn->setImage(platform::Image::named(Tool::isBookShelfModeCover() ? "book_shelf_style_change" : "book_shelf_style"),
                          ui::ControlStates::Normal);
        std::weak_ptr<VBookShelfVC> weak = self();
        handleControlEvent(*leftBtn, ui::ControlEvent::TouchUpInside, [weak](ui::Control& sender) {
            if (auto me = weak.lock()) me->leftButtonTapped(sender);
        });
    }
    auto item = ui::BarButtonItem::withCustomView(leftBtn);
    if (auto tabs = tabBarController()) tabs->navigationItem().setLeftBarButtonItem(item);
    else navigationItem().setLeftBarButtonItem(item);
}

void VBookShelfVC::setRightNavigationBarItem() {
    if (!rightBtn) {
        rightBtn = makeBarButton();
        rightBtn->setImage(platform::Image::named("shelf_edit"), ui::ControlStates::Normal);
        rightBtn->setImage(platform::Image::named("shelf_done"), ui::ControlStates::Selected);
        rightBtn->setTag(0);
        std::weak_ptr<VBookShelfVC> weak = self();
        // The edit button answers as soon as it is touched.
        handleControlEvent(*rightBtn, ui::ControlEvent::TouchDown, [weak](ui::Control& sender) {
            if (auto me = weak.lock()) me->rightButtonTapped(sender);
        });
    }
    auto item = ui::BarButtonItem::withCustomView(rightBtn);
    if (auto tabs = tabBarController()) tabs->navigationItem().setRightBarButtonItem(item);
    else navigationItem().setRightBarButtonItem(item);
}

void VBookShelfVC::changeSlectedSegmentWithBtn(const std::shared_ptr<ui::Button>& btn) {
    // A tap on the current segment does nothing, so it neither reloads the list nor leaves edit
    // mode.
    if (!btn || btn->isSelected()) return;
    for (const auto& button : {histroyBtn, collectBtn, downloadBtn}) button->setSelected(false);
    btn->setSelected(true);
    isEditMode = false;
    // The download view lies over the lists in the same parent, so it has to go before they can be
    // seen.
    if (downloadVC) downloadVC->view()->removeFromSuperview();
    // Set before either refresh below, because the lists ask for the current status while
    // refreshing.
    selectedStatus = btn == histroyBtn ? kStatusHistory : btn == collectBtn ? kStatusCollection : kStatusDownload;
    if (selectedStatus == kStatusDownload) setupDownloadView();
    else historyOrCollectVC->refreshDataInfoWithCurrentSelectedStatus();
}

// Runs on each switch to the download segment and on each appearance while it is selected. The
// list is built the first time there are books to show; after that its view is only taken off and
// put back, so the controller keeps its state.
void VBookShelfVC::setupDownloadView() {
    const auto books = DBOperator_book_download_table::queryDownloadingBooks();
    if (downloadVC) downloadVC->view()->removeFromSuperview();
    if (leftBtn) leftBtn->setHidden(true);
    // With no downloading books the download view stays off and the lists are refreshed with the
    // status still kStatusDownload. The edit button is hidden as well, as there is nothing to
    // edit.
    if (books.empty()) {
        if (rightBtn) rightBtn->setHidden(true);
        historyOrCollectVC->refreshDataInfoWithCurrentSelectedStatus();
        return;
    }
    if (rightBtn) {
        rightBtn->setHidden(false);
        // The deselected button and the operationBarShow(false) further down belong together:
        // rightButtonTapped derives the bar's visibility from the button's selected state.
        rightBtn->setSelected(false);
    }
    if (!downloadVC) {
        std::weak_ptr<VBookShelfVC> weak = self();
        // A finished bulk action acts like a tap on the edit button: if the button is selected, it
        // is deselected and the operation bar is hidden.
        OperationFinished finished = [weak] {
            auto me = weak.lock();
            if (me && me->rightBtn) me->rightButtonTapped(*me->rightBtn);
        };
        Jump jump = [weak](const std::shared_ptr<ui::ViewController>& screen) {
            auto me = weak.lock();
            if (!me || !screen) return;
            if (auto nav = me->navigationController()) nav->pushViewController(screen, true);
        };
        downloadList = downloadListFactory() ? downloadListFactory()(finished, jump) : standInDownloadList();
        if (!downloadList.controller) downloadList = standInDownloadList();
        downloadVC = downloadList.controller;
        const double width = platform::Screen::bounds().width;
        // A height the list already has is kept; otherwise it fills the screen's view below
        // kDownloadListTop.
        auto box = downloadVC->view()->frame();
        downloadVC->view()->setFrame(ui::Rect{0, kDownloadListTop, width, box.size.height > 0 ? box.size.height
                                                                                              : view()->height() - kDownloadListTop});
        // Done once, when the list is built: taking the view off its parent view leaves the
        // controller a child.
        addChildViewController(downloadVC);
    }
    if (downloadList.operationBarShow) downloadList.operationBarShow(false);
    view()->addSubview(downloadVC->view());
}

void VBookShelfVC::rightButtonTapped(ui::Control& sender) {
    // In the download segment the button's selected state is itself the edit state; isEditMode is
    // not touched.
    if (selectedStatus == kStatusDownload) {
        sender.setSelected(!sender.isSelected());
        sender.setHidden(false);
        if (downloadList.operationBarShow) downloadList.operationBarShow(sender.isSelected());
        return;
    }
    if (!isEditMode) {
        isEditMode = true;
        sender.setSelected(true);
        historyOrCollectVC->tableViewReload();
        return;
    }
    // The second tap goes to the lists, and isEditMode stays on here. It is the lists that end the
    // mode, through bookShelfNeedExitEditModeForCollectionAndHistoryVC.
    historyOrCollectVC->navRightButtonEditModeTapped();
}

void VBookShelfVC::leftButtonTapped(ui::Control&) {
    // The button has two roles: outside edit mode it flips between the two shelf layouts, and in
    // edit mode it offers to remove everything.
    if (!isEditMode) {
        // The shelf is drawn again from the stored mode: a mode not kept shows as before.
        (void)Tool::setUserDefaultsWithKey(kUserDefaultsKey_BookShelfModeCover, !Tool::isBookShelfModeCover());
        historyOrCollectVC->tableViewReload();
        return;
    }
    // All rows are marked before the question is shown, so the user sees what would go; declining
    // has to undo the marks.
    historyOrCollectVC->refreshAllItemState(true);
    std::weak_ptr<VBookShelfVC> weak = self();
    ViewUtils::showAlertWithTitle(kAlertTitle, kRemoveAllMessage, {"取消", "确定"}, [weak](long index) {
        auto me = weak.lock();
        if (!me) return;
        // Index 1 is the second title, the confirmation. Any other index empties the selection
        // first and then redraws the rows unmarked.
        if (index == 1) {
            me->historyOrCollectVC->deleteAllBooks();
        } else {
            me->historyOrCollectVC->selectDeleteArray.clear();
            me->historyOrCollectVC->refreshAllItemState(false);
        }
    });
}

// ---- the lists' delegate ----

void VBookShelfVC::collectionAndHistoryVC(CollectionAndHistoryVC&, const std::vector<std::shared_ptr<BookShelfBookItem>>& items) {
    // The download segment sets the bar buttons itself in setupDownloadView, so a late answer from
    // the lists must not change them.
    if (selectedStatus == kStatusDownload) return;
    // The bar buttons exist only after refreshNavigationV; an answer that arrives earlier has
    // nothing to update.
    if (!leftBtn || !rightBtn) return;
    if (items.empty()) {
        leftBtn->setHidden(true);
        rightBtn->setHidden(true);
        return;
    }
    leftBtn->setHidden(false);
    rightBtn->setHidden(false);
    // Follows the same edit mode flag as the button's action: the delete-all picture while
    // editing, otherwise the picture for the stored layout.
    leftBtn->setImage(isEditMode                     ? platform::Image::named("book_shelf_all_delete")
                      : Tool::isBookShelfModeCover() ? platform::Image::named("book_shelf_style_change")
                                                     : platform::Image::named("book_shelf_style"),
                      ui::ControlStates::Normal);
    rightBtn->setSelected(isEditMode);
}

int VBookShelfVC::bookShelfStatusForCollectionAndHistoryVC(CollectionAndHistoryVC&) { return selectedStatus; }

bool VBookShelfVC::bookShelfIsEditModeForCollectionAndHistoryVC(CollectionAndHistoryVC&) { return isEditMode; }

// Clears only the flag; the bar buttons take their normal look the next time the lists report
// their items.
void VBookShelfVC::bookShelfNeedExitEditModeForCollectionAndHistoryVC(CollectionAndHistoryVC&) { isEditMode = false; }

void VBookShelfVC::collectionAndHistoryVC(CollectionAndHistoryVC&, const std::string& bigBookId) {
    PushHelper::push2DetailVCWithNav(navigationController(), platform::Value(bigBookId));
    // The shelf is drawn from the row: a count not cleared keeps its mark, as stored.
    (void)DBOperator_bigbook_info::tryUpdateBigBookUpdateCount(0, leadingInteger(bigBookId));
}

void VBookShelfVC::collectionAndHistoryVC(CollectionAndHistoryVC&, const std::string& bigBookId, const std::string& bookName,
                                          const std::string&) {
    const long long id = leadingInteger(bigBookId);
    // A comic without a stored row keeps 0 and goes on to the reader. HistoryCell shows the circle
    // picture from the same limit, 1, so the two tests have to change together.
    long long circle = 0;
    if (auto row = DBOperator_bigbook_info::queryBigbookInfoWithId(id)) circle = longValue(*row, "communitysectionid");
    if (circle >= 1) {
        CircleListJumpHelper::circleListJumpWithBigBookId(id, shared_from_this());
        platform::AnalyticsSDK::event("circle_related", "书架处进入");
        return;
    }
    continueReadBigBookID(bigBookId, bookName);
    // The shelf is drawn from the row: a count not cleared keeps its mark, as stored.
    (void)DBOperator_bigbook_info::tryUpdateBigBookUpdateCount(0, id);
}

void VBookShelfVC::collectionAndHistoryVC(CollectionAndHistoryVC&, const std::shared_ptr<AdvertiseItem>& item) {
    if (item) AdvertisementJumpHelper::advertisementJumpWithItem(item, shared_from_this());
}

// ---- reading on ----

void VBookShelfVC::continueReadBigBookID(const std::string& bigBookId, const std::string& bigBookName) {
    // Asks first only when both hold: the user allows Wi-Fi only and the device is on mobile data.
    // With either one false the reader opens at once.
    if (!(Tool::isWifiOnly() && NetHTTPServer::isWWAN())) {
        enterToBookReader(bigBookId, bigBookName);
        return;
    }
    std::weak_ptr<VBookShelfVC> weak = self();
    auto alert = ui::AlertView::create(kAlertTitle, kMobileDataMessage, {}, std::string("取消"), {"确定"});
    // The handler runs after this method has returned, so it holds its own copies of the strings
    // and only a weak pointer to the screen. Index 1 is the confirmation; any other answer opens
    // nothing.
    alert->setHandler([weak, bigBookId, bigBookName](int index) {
        auto me = weak.lock();
        if (me && index == 1) me->enterToBookReader(bigBookId, bigBookName);
    });
    alert->show();
}

void VBookShelfVC::enterToBookReader(const std::string& bigBookId, const std::string& bigBookName) {
    const auto row = DBOperator_bigbook_readpart::queryBigBookReadPartWithBigBookId(leadingInteger(bigBookId));
    // Without a stored reading position there is no part to open, so the call ends quietly.
    if (!row) return;
    const long long bookId = longValue(*row, "book_id", 0);
    const long long partId = longValue(*row, "part_id", 0);
    const BookPart part = BookPart::initWithDictionay(*row);
    const std::string version = DBOperator_book_info::getPartVersionFromBookID(bookId).value_or("1");
    // With no history these defaults lead to page 1: a chapter of -1 does not match an ordinary
    // part number, and even a match would give page 1.
    long long historyPage = 1;
    long long historyChapter = -1;
    if (DBOperator_read_history::isReadHistoryExistWithBookId(bookId)) {
        if (auto recent = DBOperator_read_history::getRecentReadHistoryWithBookID(bookId)) {
            historyPage = longValue(*recent, "page_number", 0);
            historyChapter = longValue(*recent, "part_number", 0);
        }
    }
    const bool downloaded = DBOperator_part_download_table::isPartFinishByBookID(bookId, partId);
    // A downloaded part can be read without a connection, so the error is shown only when the
    // network type is 0 and the part is not stored on the device.
    if (NetHTTPServer::dataNetworkTypeFromStatusBar() == 0 && !downloaded) {
        CLMsgBox::sharedInstance().showHUDTextOnly(kNetworkError, kNetworkErrorSeconds, view());
        return;
    }
    // The remembered page counts only for the chapter it was saved in. With history at chapter 12,
    // page 7, opening part 12 starts at page 7, while opening part 13 starts at page 1.
    const long long page = historyChapter == part.partnumber ? historyPage : 1;
    PushHelper::push2BookReaderWithNav(shared_from_this(), bigBookId, std::to_string(bookId), bigBookName, part, page,
                                       downloaded, false, version, std::nullopt, std::nullopt);
}
