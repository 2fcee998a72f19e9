/*
 * Runs the chapter download screen of one book: a strip with three counted tabs and a disk-space
 * button, the chapter list in a child controller, and an operation bar that slides in for editing.
 * loadView builds the strip and the space overlay, and viewDidLoad then adds the list beneath that
 * overlay and creates the bar. Tab choices and bar buttons are forwarded to detailTableController,
 * which does the work on the chapters. Its callbacks come back here and make refreshTab read the
 * counts again. The selected state of editBtn is the edit-mode flag. Handlers and delayed work
 * hold the screen weakly.
 */
#include "library/screens/VDownloadDetailViewController.h"

#include "core/store/DBOperator_part_download_table.h"
#include "core/store/DEradazFileHelper.h"
#include "core/util/M2DeviceHelper.h"
#include "core/util/UIControlBlock.h"
#include "platform/device/Screen.h"
#include "platform/graphics/Image.h"
#include "platform/runtime/MainLoop.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"

namespace ui = platform::ui;

namespace {

// An opaque grey, from 0 for black to 1 for white.
platform::Color white(double level) { return {level, level, level, 1}; }

}  // namespace

VDownloadDetailViewController::VDownloadDetailViewController() = default;

VDownloadDetailViewController::~VDownloadDetailViewController() {
    // Both objects are shared and may outlive the screen, so their delegates are cleared. Each is
    // checked first because it exists only once the view has been loaded.
    if (detailTableController) detailTableController->setDelegate({});
    if (menuTabView) menuTabView->setDelegate({});
}

std::weak_ptr<VDownloadDetailViewController> VDownloadDetailViewController::weakSelf() {
    // shared_from_this needs a shared owner, so this cannot be called from the constructor; the
    // screen must be held by a shared_ptr before its view loads.
    return std::static_pointer_cast<VDownloadDetailViewController>(shared_from_this());
}

void VDownloadDetailViewController::loadView() {
    BaseVC::loadView();
    const auto screen = platform::Screen::bounds();
    auto strip = ui::make<ui::View>(ui::Rect{0, kNavigationBottom, screen.width, kStripHeight});
    strip->layer().setContents(platform::Image::named("download_menu").resizableWithCapInsets({0, 0, 5, 0}));
    view()->addSubview(strip);

    spaceBtn = ui::Button::buttonWithType(ui::Button::Type::Custom);
    spaceBtn->setFrame(ui::Rect{screen.width - 14 - 70, (kStripHeight - 25) / 2, 70, 25});
    spaceBtn->setBackgroundImage(platform::Image::named("download_space_normal"), ui::ControlStates::Normal);
    spaceBtn->setBackgroundImage(platform::Image::named("download_space_selected"), ui::ControlStates::Highlighted);
    spaceBtn->setTitle("查看空间", ui::ControlStates::Normal);
    spaceBtn->titleLabel()->setFont(platform::Font::systemFontOfSize(10));
    spaceBtn->setTitleColor(white(0.4), ui::ControlStates::Normal);
    spaceBtn->setTitleColor(platform::Color::white(), ui::ControlStates::Highlighted);
    auto weak = weakSelf();
    // The screen owns the button and the button owns this handler, so a strong capture would be a
    // cycle that keeps the screen alive.
    handleControlEvent(*spaceBtn, ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock()) self->showSpaceButtonTapped();
    });
    strip->addSubview(spaceBtn);

    // The tabs take what the space button leaves: on a 320-point screen the button starts at 236
    // and the tabs are 231 wide.
    menuTabView = DownloadTabView::initWithFrame(ui::Rect{0, 0, spaceBtn->x() - 5, kStripHeight},
                                                 {"全部(0)", "完成(0)", "下载(0)"}, white(0.2),
                                                 platform::Font::systemFontOfSize(12), platform::Image(),
                                                 platform::Image::named("navigationLine"),
                                                 platform::Image::named("shelf_bottom_indicator"));
    menuTabView->setDelegate(weak);
    strip->addSubview(menuTabView);

    // The overlay covers everything below the navigation bar, and it has to exist before
    // viewDidLoad, which uses it as the reference for placing the list.
    remainSpaceView = ui::make<ui::View>(ui::Rect{0, kNavigationBottom, screen.width, screen.height - kNavigationBottom});
    remainSpaceView->setHidden(true);
    auto bubble = ui::make<ui::ImageView>(ui::Rect{screen.width - 14 - 140, kStripHeight - 4, 140, 67});
    bubble->setImage(platform::Image::named("download_space").resizableWithCapInsets({20, 10, 10, 40}));
    remainSpaceView->addSubview(bubble);
    auto spaceLabel = [](double y) {
        auto label = ui::make<ui::Label>(ui::Rect{20, y, 100, 20});
        label->setBackgroundColor(platform::Color::clear());
        label->setTextColor(platform::Color::white());
        label->setFont(platform::Font::systemFontOfSize(11));
        return label;
    };
    downloadedSpaceLabl = spaceLabel(15);
    freeSpaceLabel = spaceLabel(35);
    bubble->addSubview(downloadedSpaceLabl);
    bubble->addSubview(freeSpaceLabel);
    view()->addSubview(remainSpaceView);
}

void VDownloadDetailViewController::setRightNavigationBarItem() {
    editBtn = ui::Button::buttonWithType(ui::Button::Type::Custom);
    editBtn->setFrame(ui::Rect{10, 0, 34, 44});
    editBtn->setTitle("编辑", ui::ControlStates::Normal);
    // The title follows the selected state, so rightButtonTapped only has to flip that state to
    // change it.
    editBtn->setTitle("完成", ui::ControlStates::Selected);
    editBtn->setTitleColor(platform::Color::rgb(53, 53, 53), ui::ControlStates::Normal);
    editBtn->titleLabel()->setFont(platform::Font::systemFontOfSize(17));
    editBtn->setBackgroundColor(platform::Color::clear());
    auto weak = weakSelf();
    handleControlEvent(*editBtn, ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock()) self->rightButtonTapped();
    });
    navigationItem().setRightBarButtonItem(ui::BarButtonItem::withCustomView(editBtn));
}

void VDownloadDetailViewController::viewDidLoad() {
    BaseVC::viewDidLoad();
    const auto screen = platform::Screen::bounds();
    detailTableController = std::make_shared<VDownloadTableViewController>();
    auto list = detailTableController->view();
    // The list starts below the strip and reaches the bottom of the screen; rightButtonTapped
    // shortens it while the operation bar shows.
    list->setFrame(ui::Rect{0, kNavigationBottom + kStripHeight, screen.width, screen.height - kNavigationBottom - kStripHeight});
    detailTableController->setDelegate(weakSelf());
    addChildViewController(detailTableController);
    // Under the space overlay, which covers the list while it shows.
    view()->insertSubviewBelow(list, remainSpaceView.get());
    detailTableController->setBookName(bookName);

    setNavigationMarqueeLabel(bookName);
    creatOperationView();
}

void VDownloadDetailViewController::creatOperationView() {
    const auto screen = platform::Screen::bounds();
    // Starts exactly below the screen's bottom edge, out of sight until rightButtonTapped slides
    // it up.
    operationView = ui::make<ui::View>(ui::Rect{0, screen.height, screen.width, kOperationBarHeight});
    operationView->setBackgroundColor(platform::Color::black().withAlpha(0.8));
    // Only this button is kept in a member, because allSelectDownloadBookPart hands it to the list
    // controller.
    allDeleteBtn = operationButton(0, "全选", &VDownloadDetailViewController::allSelectDownloadBookPart);
    operationButton(1, "暂停", &VDownloadDetailViewController::pauseDownloadTask);
    operationButton(2, "删除", &VDownloadDetailViewController::deleteDownloadBookPart);
    operationButton(3, "开始", &VDownloadDetailViewController::startDownloadTask);
    view()->addSubview(operationView);
}

std::shared_ptr<ui::Button> VDownloadDetailViewController::operationButton(int index, const std::string& title,
                                                                           void (VDownloadDetailViewController::*action)()) {
    // Four equal columns: on a 320-point screen each is 80 wide and index 2 starts at 160.
    const double width = platform::Screen::bounds().width / 4;
    auto button = ui::Button::buttonWithType(ui::Button::Type::Custom);
    button->setFrame(ui::Rect{width * index, 12, width, 30});
    button->setTitle(title, ui::ControlStates::Normal);
    auto weak = weakSelf();
    handleControlEvent(*button, ui::ControlEvent::TouchUpInside, [weak, action](ui::Control&) {
        // The action is a pointer to a member function and is called on the locked screen; if the
        // screen is gone the tap does nothing.
        if (auto self = weak.lock()) (self.get()->*action)();
    });
    operationView->addSubview(button);
    return button;
}

void VDownloadDetailViewController::viewWillAppear(bool animated) {
    BaseVC::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, animated);
    // The id is handed over at each appearance, not in viewDidLoad like the name, so a bookID
    // changed in between is picked up here.
    detailTableController->setBookID(bookID);
    refreshTab();
}

void VDownloadDetailViewController::refreshTab() {
    // The counts are read right away on the caller's side; only the change of titles is posted to
    // the main loop.
    const auto counts = DBOperator_part_download_table::getDownloadCountsByBookID(bookID);
    auto weak = weakSelf();
    platform::MainLoop::instance().post([weak, counts] {
        auto self = weak.lock();
        // The screen may have gone before the posted work runs, and the titles below index three
        // counts, so any other number of them leaves the old titles. Counts of 12, 5 and 7 give
        // "全部(12)", "完成(5)" and "下载(7)".
        if (!self || counts.size() != 3 || !self->menuTabView) return;
        self->menuTabView->updateTitles({"全部(" + std::to_string(counts[0]) + ")", "完成(" + std::to_string(counts[1]) + ")",
                                         "下载(" + std::to_string(counts[2]) + ")"});
    });
}

void VDownloadDetailViewController::rightButtonTapped() {
    // A toggle: the new mode is the opposite of the button's current state, so each call switches
    // between editing and not editing.
    const bool editing = !editBtn->isSelected();
    editBtn->setSelected(editing);
    detailTableController->changeEditMode(editing);
    const auto screen = platform::Screen::bounds();
    const double listTop = kNavigationBottom + kStripHeight;
    // The animation block copies these shared pointers, so it keeps the two views alive by itself
    // and does not need the screen.
    auto bar = operationView;
    auto list = detailTableController->view();
    ui::View::animateWithDuration(kEditAnimationSeconds, [bar, list, editing, screen, listTop] {
        bar->setY(editing ? screen.height - kOperationBarHeight : screen.height);
        // The list ends where the bar begins, so the last rows can still be scrolled clear of it.
        // Without editing it reaches the bottom of the screen again.
        list->setFrame(ui::Rect{0, listTop, screen.width, (editing ? screen.height - kOperationBarHeight : screen.height) - listTop});
    });
    detailTableController->setEditing(editing, true);
    // Leaving edit mode rebuilds the visible rows; on entering it no reload is asked for here.
    if (!editing && detailTableController->tableView()) detailTableController->tableView()->reloadData();
}

void VDownloadDetailViewController::showSpaceButtonTapped() {
    // The operation bar was added after the overlay and would otherwise lie above it.
    view()->bringSubviewToFront(remainSpaceView.get());
    remainSpaceView->setHidden(false);
    // Both sizes are fetched again at each tap, so they reflect the disk at that moment.
    downloadedSpaceLabl->setText("已下载" + DEradazFileHelper::getInstance().getDownloadDirSpace());
    freeSpaceLabel->setText("剩余" + M2DeviceHelper::getFreeDiskSpace());
    auto weak = weakSelf();
    // The overlay is hidden by this delayed call, which does not keep the screen alive while it
    // waits.
    platform::MainLoop::instance().postAfter(kSpaceOverlaySeconds, [weak] {
        if (auto self = weak.lock()) self->remainSpaceView->setHidden(true);
    });
}

void VDownloadDetailViewController::allSelectDownloadBookPart() { detailTableController->selectAllBookPart(allDeleteBtn); }

void VDownloadDetailViewController::pauseDownloadTask() {
    detailTableController->pauseDownloadPartTask();
    // Pausing, deleting and starting each act first and leave edit mode afterwards, so the list
    // controller is still in edit mode when it gets the order. As rightButtonTapped is a toggle,
    // these actions rely on editing being on; called outside it, they would switch it on.
    rightButtonTapped();
}

void VDownloadDetailViewController::deleteDownloadBookPart() {
    detailTableController->deleteBookPart();
    rightButtonTapped();
}

void VDownloadDetailViewController::startDownloadTask() {
    detailTableController->startDownloadPartTask();
    rightButtonTapped();
}

void VDownloadDetailViewController::downloadTabViewDidSelectIndex(DownloadTabView&, int index) {
    // The tab's index is passed on unchanged as the list's type, so the order of the tabs and the
    // controller's type numbers have to agree. The type is set before the refresh, which works on
    // the current one.
    detailTableController->setDetailType(index);
    detailTableController->refreshTableForCurrentType();
}

// A finished chapter can change more than one tab's number, so the three counts are read again
// instead of being adjusted one by one.
void VDownloadDetailViewController::onPartSuccess() { refreshTab(); }

// The flag is not needed, since refreshTab reads all the counts anew whichever kind of chapter was
// deleted.
void VDownloadDetailViewController::onDeleteWithIsFinish(bool) { refreshTab(); }

void VDownloadDetailViewController::onPartsChanged() { refreshTab(); }
