/*
 * Shows the settings rows from a fixed list and fills the cache row from a folder size worked out
 * on the global queue. viewDidLoad starts the measurement and then loads the rows; the worker
 * posts its result to the main loop, which stores it in spaceSize_ and redraws. A tap on the cache
 * row leads through an alert to clearCache, which takes the same route: slow work on the queue,
 * then state and views on the main loop. The queued blocks hold the screen weakly, so a closed
 * screen is simply skipped.
 */
#include "account/mine/V3SoftSetVC.h"

#include "account/mine/SoftSetCell.h"
#include "core/store/CacheManager.h"
#include "core/util/CLMsgBox.h"
#include "core/util/ViewUtils.h"
#include "platform/device/Screen.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/SerialQueue.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "reader/state/ReadFileHelper.h"

namespace ui = platform::ui;

namespace {
// Zero-based place of "清除在线缓存" in rows(): fourth row of the second section. Inserting or moving
// rows before it means changing these two as well, or the tap is taken by another row.
constexpr int kCacheSection = 1;
constexpr int kCacheRow = 3;
}  // namespace

V3SoftSetVC::~V3SoftSetVC() {
    // Detaches the alert from the screen being destroyed, so that a button pressed later does not
    // reach it.
    if (alertView) alertView->setDelegate({});
}

std::vector<std::vector<SoftSetInfoModel>> V3SoftSetVC::rows() {
    auto reading = [](const char* title, const char* on, const char* off, const char* key) {
        return SoftSetInfoModel{title, on, off, key, true, true};
    };
    // These rows have no texts for on and off. The cache row is the one built without a switch,
    // and its key is empty because it stores no setting.
    auto operating = [](const char* title, const char* key, bool hasSwitch) {
        return SoftSetInfoModel{title, "", "", key, hasSwitch, false};
    };
    // The outer index is the table section and the inner one the row; index paths are used on this
    // list directly, so the order here is the order on screen.
    return {
        {
            reading("横竖屏设置", "竖屏", "横屏", "Global_UserDefaultsKey_isPortrait"),
            reading("左右手习惯", "右手", "左手", "Global_UserDefaultsKey_isRightHand"),
            reading("图片显示", "适应", "拉伸", "Global_UserDefaultsKey_readSet"),
            reading("预下载", "打开", "关闭", "Global_UserDefaultsKey_PrefetchDownload"),
            reading("阅读时下载", "打开", "关闭", "Global_UserDefaultsKey_readDownloading"),
            reading("弹幕", "打开", "关闭", "Global_UserDefaultsKey_danmuSet"),
        },
        {
            operating("下载完成提示", "Global_UserDefaultsKey_isNotifyOnDownloadFinish", true),
            operating("漫画更新提醒", "Global_UserDefaultsKey_isNotifyOnFavoriteComicsUpdate", true),
            operating("仅适用WIFI网络", "Global_UserDefaultsKey_isWifiOnly", true),
            operating("清除在线缓存", "", false),
        },
    };
}

void V3SoftSetVC::viewDidLoad() {
    BaseVC::viewDidLoad();
    setNavigationTitle("软件设置");
    const auto screen = platform::Screen::bounds();
    tableView = ui::make<ui::TableView>(ui::Rect{0, 64, screen.width, screen.height - 64});
    tableView->setBackgroundColor(platform::Color::clear());
    // shared_from_this needs a shared owner, so the screen has to be created through a shared
    // pointer before its view loads.
    auto self = std::static_pointer_cast<V3SoftSetVC>(shared_from_this());
    tableView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    tableView->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    SoftSetCell::registerNib();
    tableView->registerNib(SoftSetCell::kNibName, "softSetCell");
    tableView->setTableFooterView(ui::make<ui::View>(ui::Rect{0, 0, 0, 0}));
    view()->addSubview(tableView);

    // The result arrives through the main loop after this method has returned, so the reload it
    // causes finds items_ already filled.
    measureCache();
    items_ = rows();
    tableView->reloadData();
}

void V3SoftSetVC::measureCache() {
    // Marks the size as unknown first; until the posted block replaces it, a tap on the cache row
    // is ignored.
    spaceSize_ = -1;
    std::weak_ptr<V3SoftSetVC> weak = std::static_pointer_cast<V3SoftSetVC>(shared_from_this());
    platform::GlobalQueue::async([weak] {
        const double size = ReadFileHelper::folderSizeAtPath();
        platform::MainLoop::instance().post([weak, size] {
            // The weak pointer is locked here and not on the queue, so the worker never owns the
            // screen and cannot be the one to destroy it.
            auto s = weak.lock();
            if (!s) return;
            s->spaceSize_ = size;
            if (s->tableView) s->tableView->reloadData();
        });
    });
}

int V3SoftSetVC::numberOfSectionsInTableView(ui::TableView&) { return static_cast<int>(items_.size()); }

int V3SoftSetVC::tableViewNumberOfRowsInSection(ui::TableView&, int section) {
    // An unknown section counts as having no rows. The cell method relies on this for its own
    // bounds check.
    if (section < 0 || section >= static_cast<int>(items_.size())) return 0;
    return static_cast<int>(items_[static_cast<std::size_t>(section)].size());
}

std::shared_ptr<ui::TableViewCell> V3SoftSetVC::tableViewCellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) {
    auto cell = std::dynamic_pointer_cast<SoftSetCell>(table.dequeueReusableCellWithIdentifier("softSetCell", path));
    if (!cell) cell = ui::make<SoftSetCell>();
    // Guards both indexes at once: for section 2 the row count is 0, so row 0 fails the test and
    // items_ is not read out of range.
    if (path.row >= 0 && path.row < tableViewNumberOfRowsInSection(table, path.section))
        cell->refreshSoftSetCellWithModel(items_[static_cast<std::size_t>(path.section)][static_cast<std::size_t>(path.row)],
                                          path, spaceSize_);
    return cell;
}

std::string V3SoftSetVC::tableViewTitleForHeaderInSection(ui::TableView&, int section) {
    return section == 0 ? "阅读设置" : "操作设置";
}

double V3SoftSetVC::tableViewHeightForRowAtIndexPath(ui::TableView&, ui::IndexPath) { return 50; }

double V3SoftSetVC::tableViewHeightForHeaderInSection(ui::TableView&, int) { return 36; }

std::shared_ptr<ui::View> V3SoftSetVC::tableViewViewForHeaderInSection(ui::TableView& table, int section) {
    const double W = table.bounds().size.width;
    // The height matches the 36 reported for section headers: the title starts at 12 and is 18
    // high, which leaves 6 below it.
    auto header = ui::make<ui::View>(ui::Rect{0, 0, W, 36});
    header->setBackgroundColor(platform::Color::clear());
    auto title = ui::make<ui::Label>(ui::Rect{15, 12, W - 30, 18});
    title->setFont(platform::Font::systemFontOfSize(13));
    title->setTextColor(platform::Color::rgb(120, 120, 120));
    title->setText(tableViewTitleForHeaderInSection(table, section));
    header->addSubview(title);
    return header;
}

void V3SoftSetVC::tableViewDidSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path) {
    // Comes before the checks, so the highlight also fades on rows where a tap does nothing else.
    table.deselectRowAtIndexPath(path, true);
    if (path != ui::IndexPath::forRow(kCacheRow, kCacheSection)) return;
    // Nothing while the size is measured; otherwise only when there is something to clear.
    if (spaceSize_ < 0) return;
    // Negative sizes are gone by now, so this means a size of exactly 0. With 0 MB of images and
    // one entry in the object cache, the question is still asked.
    if (spaceSize_ <= 0 && !CacheManager::hasAnyCache()) return;
    auto self = std::static_pointer_cast<V3SoftSetVC>(shared_from_this());
    // Kept in a member so that the destructor can detach it.
    alertView = ui::AlertView::create("提示", "确定要清除缓存吗？", std::static_pointer_cast<ui::AlertViewDelegate>(self),
                                      std::string("取消"), {"确定"});
    alertView->show();
}

void V3SoftSetVC::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
    // Indexes above the cancel button's count as consent; with cancel at 0, "确定" is 1 and clears.
    // The cancel index itself, or a lower one, leaves the caches alone.
    if (buttonIndex > alert.cancelButtonIndex()) clearCache();
}

// Runs both removals on the global queue behind a loading indicator, then reports on the main
// loop. If the screen is closed meanwhile, the removal still finishes and only the display steps
// are skipped.
void V3SoftSetVC::clearCache() {
    CLMsgBox::sharedInstance().showHUDLoading(view());
    std::weak_ptr<V3SoftSetVC> weak = std::static_pointer_cast<V3SoftSetVC>(shared_from_this());
    platform::GlobalQueue::async([weak] {
        const bool removed = ReadFileHelper::clearReadCache();
        // Also drops the key exchange's key and token: the next sealed request exchanges again.
        // Emptied or not, the object cache is tried all the same; the cleared message says only
        // what was done: both emptied.
        const bool emptied = CacheManager::deleteAllCache();
        // Measured again after the removal instead of assuming 0, so a partial failure shows what
        // is left.
        const double size = ReadFileHelper::folderSizeAtPath();
        platform::MainLoop::instance().post([weak, removed = removed && emptied, size] {
            auto s = weak.lock();
            if (!s) return;
            CLMsgBox::sharedInstance().hideHUDInView(s->view());
            s->spaceSize_ = size;
            s->showSpaceSize();
            ViewUtils::showToast(removed ? "缓存已清除" : "清除缓存失败");
        });
    });
}

// Rewrites just the label, found by its tag, without reloading the table. If no such label is in
// the table at the moment, nothing is lost: the cell gets spaceSize_ when it is next filled.
void V3SoftSetVC::showSpaceSize() {
    if (!tableView) return;
    if (auto label = std::dynamic_pointer_cast<ui::Label>(tableView->viewWithTag(SoftSetCell::kCacheLabelTag)))
        label->setText(SoftSetCell::sizeText(spaceSize_));
}
