/*
 * Runs the screen on which a reader picks chapters of one book and hands them to the download
 * manager. The chapter list comes from the constructor, while the ids already in the download
 * table are read from the store and decide which tiles are locked. Taps and select-all change the
 * list of picks, from which the bottom bar's text and the tiles' looks are derived. Starting a
 * download goes through one or two alerts, then a main-loop step that queues the picks and reads
 * the table again to see what was stored.
 */
#include "library/screens/VDetailDownloadVC.h"

#include <algorithm>
#include <cstdio>

#include "core/net/NetHTTPServer.h"
#include "core/store/DBOperator_bigbook_info.h"
#include "core/store/DBOperator_part_download_table.h"
#include "core/store/DPartModel.h"
#include "core/util/M2DeviceHelper.h"
#include "core/util/Tool.h"
#include "core/util/UIControlBlock.h"
#include "core/util/UIViewConstraint.h"
#include "core/util/ValuePath.h"
#include "frame/ScreenRegistry.h"
#include "library/download/DEradazManager.h"
#include "library/screens/VDetailDownloadCell.h"
#include "platform/device/Screen.h"
#include "platform/foundation/DecimalText.h"
#include "platform/graphics/Image.h"
#include "platform/runtime/MainLoop.h"
#include "platform/sdk/AnalyticsSDK.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/Label.h"

namespace ui = platform::ui;
using platform::Color;

namespace {

// Layout in points: the container starts below the top 64, and the header, grid and bar share the
// height that remains.
constexpr double kContainerTop = 64;
constexpr double kHeaderHeight = 36;
constexpr double kBarHeight = 50;
constexpr double kTileHeight = 35;
constexpr double kTileGap = 10;
constexpr double kSideInset = 12;

// The format must hold exactly one floating-point conversion. The result is cut at 63 characters,
// since snprintf keeps the last byte for the terminator.
std::string formatted(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The chapter as the detail page's parameters describe it ("part_id", "partnumber", "partsize",
// "totalpage", "name", "partUrl", "partVersion"); the id is kept as text, whatever it holds.
BookPart chapterOf(const Value& dictionary) {
    BookPart part;
    // Id and name start out absent, so an entry that is no object gives a chapter without an id,
    // which can be listed but not queued.
    part.part_id.reset();
    part.partName.reset();
    if (!dictionary.is_object()) return part;
    if (auto id = dictionary.find("part_id"); id != dictionary.end()) part.part_id = textOfValue(*id);
    part.partnumber = longValue(dictionary, "partnumber");
    part.totalpage = longValue(dictionary, "totalpage");
    part.partsize = floatValue(dictionary, "partsize", 0.0f);
    part.partName = strValue(dictionary, "name");
    part.partUrl = strValue(dictionary, "partUrl");
    part.partVersion = strValue(dictionary, "partVersion");
    return part;
}

}  // namespace

VDetailDownloadVC::VDetailDownloadVC(std::vector<BookPart> dataArray) {
    dataArray_.reserve(dataArray.size());
    // Each chapter gets its own shared object because the picks refer to chapters by pointer.
    // Reversing the list then moves the pointers and leaves the picks valid.
    for (auto& part : dataArray) dataArray_.push_back(std::make_shared<BookPart>(std::move(part)));
}

std::shared_ptr<VDetailDownloadVC> VDetailDownloadVC::initWithDataArray(std::vector<BookPart> dataArray) {
    return std::make_shared<VDetailDownloadVC>(std::move(dataArray));
}

std::shared_ptr<VDetailDownloadVC> VDetailDownloadVC::fromParameters(const Value& params) {
    std::vector<BookPart> parts;
    // Parameters that are no object, or whose list is missing or no array, give a screen with no
    // chapters instead of an error.
    if (params.is_object()) {
        if (auto list = params.find("bookPartList"); list != params.end() && list->is_array()) {
            for (const auto& item : *list) parts.push_back(chapterOf(item));
        }
    }
    auto screen = initWithDataArray(std::move(parts));
    // These fields must be set before the view loads: loading queries the download table by bookId
    // and puts bookName and sourceName on the screen.
    screen->bigBookId = longValue(params, "bigBookId");
    screen->bookId = longValue(params, "bookId");
    screen->bookName = strValue(params, "bookName", "");
    screen->sourceName = strValue(params, "sourceName", "");
    screen->updatePartName = strValue(params, "updatePartName", "");
    return screen;
}

VDetailDownloadVC::~VDetailDownloadVC() {
    // The grid exists only once the view has loaded. Clearing its two links keeps a grid that is
    // still held elsewhere from calling back into a screen that is going away.
    if (collectionView) {
        collectionView->setDataSource({});
        collectionView->setDelegate({});
    }
}

// --- loading ---

void VDetailDownloadVC::viewDidLoad() {
    BaseVC::viewDidLoad();
    // The query has to come before the views are built, because buildViews compares its result
    // with the chapter list to decide whether select-all is shown.
    refreshDownloadedBooks();
    buildViews();
    sortButton->setImage(platform::Image::named("comicDetail_sortList_up"), ui::ControlStates::Normal);
}

void VDetailDownloadVC::buildViews() {
    setNavigationTitle(bookName);
    const double width = platform::Screen::bounds().width;
    const double height = view()->bounds().size.height;

    containerView = ui::make<ui::View>(ui::Rect{0, kContainerTop, width, height - kContainerTop});
    containerView->setBackgroundColor(Color::rgb(247, 245, 248));
    view()->addSubview(containerView);
    setConstraintTop(*containerView, kContainerTop);
    const double inner = height - kContainerTop;

    // The label ends 92 points from the right edge and the sort button starts 84 from it, which
    // leaves a gap of 8.
    sourceLabel = ui::make<ui::Label>(ui::Rect{kSideInset, 0, width - 2 * kSideInset - 80, kHeaderHeight});
    sourceLabel->setFont(platform::Font::systemFontOfSize(13));
    sourceLabel->setTextColor(Color::rgb(102, 102, 102));
    sourceLabel->setText("来源：" + sourceName);
    containerView->addSubview(sourceLabel);

    sortButton = ui::make<ui::Button>(ui::Rect{width - kSideInset - 72, 3, 72, 30});
    sortButton->setTitle("逆序", ui::ControlStates::Normal);
    sortButton->setTitleColor(Color::rgb(102, 102, 102), ui::ControlStates::Normal);
    sortButton->titleLabel()->setFont(platform::Font::systemFontOfSize(13));
    containerView->addSubview(sortButton);

    // n columns: 3 on an iPad, 2 otherwise; tiles 35 high, 10 apart, 12 in from either side.
    const int columns = M2DeviceHelper::isIpadSeries() ? 3 : 2;
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    // The side insets and the gaps come off before the division: a width of 320 with 2 columns
    // gives (320 - 24 - 10) / 2 = 143 for each tile.
    layout->itemSize = {(width - 2 * kSideInset - (columns - 1) * kTileGap) / columns, kTileHeight};
    layout->minimumInteritemSpacing = kTileGap;
    layout->minimumLineSpacing = 8;
    layout->sectionInset = {0, kSideInset, 0, kSideInset};
    // The grid fills what the header and bar leave: with a view 568 high, inner is 504 and the
    // grid is 418 high, from 36 to 454, where the bar begins.
    collectionView = ui::make<ui::CollectionView>(ui::Rect{0, kHeaderHeight, width, inner - kHeaderHeight - kBarHeight}, layout);
    collectionView->setBackgroundColor(Color::clear());
    collectionView->setAlwaysBounceVertical(true);
    // The tile's description is registered under its name first, and the grid then ties that name
    // to the identifier its cells are dequeued by.
    VDetailDownloadCell::registerNib();
    collectionView->registerNibForCell(VDetailDownloadCell::kNibName, kCellIdentifier);
    // This needs the screen to be owned by a shared_ptr already, which initWithDataArray provides;
    // it would throw if called from the constructor.
    auto self = std::static_pointer_cast<VDetailDownloadVC>(shared_from_this());
    collectionView->setDataSource(self);
    collectionView->setDelegate(self);
    containerView->addSubview(collectionView);

    auto bar = ui::make<ui::View>(ui::Rect{0, inner - kBarHeight, width, kBarHeight});
    bar->setBackgroundColor(Color::white());
    auto line = ui::make<ui::View>(ui::Rect{0, 0, width, 0.5});
    line->setBackgroundColor(Color::rgb(221, 221, 221));
    bar->addSubview(line);
    downloadLabel = ui::make<ui::Label>(ui::Rect{kSideInset, 0, width - kSideInset - 164, kBarHeight});
    downloadLabel->setFont(platform::Font::systemFontOfSize(13));
    downloadLabel->setTextColor(Color::rgb(53, 53, 53));
    downloadLabel->setText(kNothingPicked);
    bar->addSubview(downloadLabel);
    chooseAll = ui::make<ui::Button>(ui::Rect{width - 160, 8, 70, 34});
    chooseAll->setTitle("全选", ui::ControlStates::Normal);
    chooseAll->setTitleColor(Color::rgb(53, 53, 53), ui::ControlStates::Normal);
    chooseAll->titleLabel()->setFont(platform::Font::systemFontOfSize(14));
    bar->addSubview(chooseAll);
    startDownload = ui::make<ui::Button>(ui::Rect{width - 82, 8, 70, 34});
    startDownload->setTitle("开始下载", ui::ControlStates::Normal);
    startDownload->setTitleColor(Color::white(), ui::ControlStates::Normal);
    startDownload->titleLabel()->setFont(platform::Font::systemFontOfSize(14));
    startDownload->setBackgroundColor(Color::rgb(255, 132, 44));
    bar->addSubview(startDownload);
    containerView->addSubview(bar);

    // Every chapter already downloading: nothing is left to pick all of.
    if (dataArray_.size() == allDownloadDataArray_.size()) chooseAll->setHidden(true);

    // The button handlers hold the screen weakly, because a strong hold would let the screen's own
    // buttons keep it alive.
    std::weak_ptr<VDetailDownloadVC> weak = self;
    handleControlEvent(*sortButton, ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto s = weak.lock()) s->sortData();
    });
    handleControlEvent(*chooseAll, ui::ControlEvent::TouchDown, [weak](ui::Control&) {
        if (auto s = weak.lock()) s->chooseAllClick();
    });
    handleControlEvent(*startDownload, ui::ControlEvent::TouchDown, [weak](ui::Control&) {
        if (auto s = weak.lock()) s->startDownloadClick();
    });
}

void VDetailDownloadVC::viewWillAppear(bool animated) {
    BaseVC::viewWillAppear(animated);
    // Chapters queued elsewhere since the last visit show as downloading, and are no longer picks:
    // handing them over again would set a running download back to its start.
    refreshDownloadedBooks();
    const auto picks = selectedPartsArray_.size();
    // Picks are compared with the freshly read ids, so the refresh above must come first.
    std::erase_if(selectedPartsArray_, [this](const std::shared_ptr<BookPart>& pick) { return isDownloading(*pick); });
    if (selectedPartsArray_.size() != picks) refreshOperationBar();
    // The reload is done even if no pick was dropped, since a chapter that was not picked may have
    // become a downloading one.
    if (collectionView) collectionView->reloadData();
}

void VDetailDownloadVC::refreshDownloadedBooks() {
    // A query without a result counts as no chapters stored, so the tiles then show as free.
    allDownloadDataArray_ = DBOperator_part_download_table::queryDownloadPartIDsByBookID(bookId).value_or(std::vector<std::string>{});
}

bool VDetailDownloadVC::isDownloading(const BookPart& part) const {
    // Ids are compared as text, and a chapter without an id never counts as downloading.
    return part.part_id && std::find(allDownloadDataArray_.begin(), allDownloadDataArray_.end(), *part.part_id) !=
                               allDownloadDataArray_.end();
}

bool VDetailDownloadVC::isPicked(const std::shared_ptr<BookPart>& part) const {
    // Picks are matched by pointer, so two entries with the same id are still picked separately.
    return std::find(selectedPartsArray_.begin(), selectedPartsArray_.end(), part) != selectedPartsArray_.end();
}

// --- actions ---

void VDetailDownloadVC::sortData() {
    // The selected state records which way round the list is; the icon and title below follow it.
    sortButton->setSelected(!sortButton->isSelected());
    platform::AnalyticsSDK::event("detail_click", "排序");
    if (sortButton->isSelected()) {
        sortButton->setImage(platform::Image::named("comicDetail_sortList_down"), ui::ControlStates::Normal);
        sortButton->setTitle("顺序", ui::ControlStates::Normal);
    } else {
        sortButton->setImage(platform::Image::named("comicDetail_sortList_up"), ui::ControlStates::Normal);
        sortButton->setTitle("逆序", ui::ControlStates::Normal);
    }
    // The list is reversed in place, so a second tap restores the first order. Tiles find their
    // chapter by position, which is why the grid must be reloaded straight after.
    std::reverse(dataArray_.begin(), dataArray_.end());
    collectionView->reloadData();
}

void VDetailDownloadVC::chooseAllClick() {
    chooseAll->setSelected(!chooseAll->isSelected());
    // Earlier single picks are dropped in both directions: select-all fills the list afresh
    // without duplicates, and cancelling leaves it empty.
    selectedPartsArray_.clear();
    if (chooseAll->isSelected()) {
        // The running count takes every chapter, the downloading ones too, while only the others
        // are picked: after their hand-over the count equals the list and select-all hides.
        selectedCount_ = static_cast<long long>(dataArray_.size());
        chooseAll->setTitle("取消", ui::ControlStates::Normal);
        for (const auto& part : dataArray_) {
            if (!isDownloading(*part)) selectedPartsArray_.push_back(part);
        }
    } else {
        selectedCount_ = 0;
        chooseAll->setTitle("全选", ui::ControlStates::Normal);
    }
    refreshOperationBar();
    collectionView->reloadData();
}

std::string VDetailDownloadVC::operationBarText(const std::vector<float>& pickSizes) {
    if (pickSizes.empty()) return kNothingPicked;
    double total = 0;
    for (float size : pickSizes) {
        if (size == 0) break;
        total += size;
    }
    // When no size is known the bar counts chapters instead: two picks of size 0 read "共选择2章".
    if (total == 0) return "共选择" + std::to_string(pickSizes.size()) + "章";
    // Sizes are in megabytes up to and including 1024, so 1024 reads "1024.00M" and 1536 reads
    // "1.50G".
    if (total > 1024) return formatted("共下载%.2fG", total / 1024);
    return formatted("共下载%.2fM", total);
}

// The text is worked out from the picks each time, so this has to be called after every change to
// them.
void VDetailDownloadVC::refreshOperationBar() {
    std::vector<float> sizes;
    sizes.reserve(selectedPartsArray_.size());
    for (const auto& part : selectedPartsArray_) sizes.push_back(part->partsize);
    if (downloadLabel) downloadLabel->setText(operationBarText(sizes));
}

void VDetailDownloadVC::startDownloadClick() {
    auto self = std::static_pointer_cast<VDetailDownloadVC>(shared_from_this());
    if (selectedPartsArray_.empty()) {
        // This alert has no delegate, so closing it leads to no further step.
        ui::AlertView::create(kAlertTitle, "您还没有选择需下载的漫画喔！", {}, "我知道了")->show();
        return;
    }
    // Nothing is queued yet. The screen is the alert's delegate, and the answer arrives in
    // alertViewClickedButtonAtIndex, where the tag tells which question was asked.
    auto alert = ui::AlertView::create(kAlertTitle,
                                       "您选择了" + std::to_string(selectedPartsArray_.size()) + "章，确定要继续下载吗？",
                                       self, "取消", {"确定"});
    alert->setTag(kConfirmAlertTag);
    alert->show();
}

void VDetailDownloadVC::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
    // Cancelling either alert leaves the picks as they were, so the reader can change them or
    // start again.
    if (buttonIndex == alert.cancelButtonIndex()) return;
    std::weak_ptr<VDetailDownloadVC> weak = std::static_pointer_cast<VDetailDownloadVC>(shared_from_this());
    const auto queueDownload = [weak] {
        // The hand-over runs as its own main-loop step, after the alert has closed.
        platform::MainLoop::instance().post([weak] {
            if (auto s = weak.lock()) s->download();
        });
    };
    if (alert.tag() == kConfirmAlertTag) {
        // The second question is asked only if the reader limits downloads to WiFi and the device
        // is on mobile data; otherwise the first confirmation is enough.
        if (Tool::isWifiOnly() && NetHTTPServer::isWWAN()) {
            auto second = ui::AlertView::create(kAlertTitle, "当前为非WiFi网络，继续下载将消耗流量。是否继续下载？",
                                                std::static_pointer_cast<VDetailDownloadVC>(shared_from_this()), "取消",
                                                {"确定"});
            second->setTag(kMobileDataAlertTag);
            second->show();
        } else {
            queueDownload();
        }
    } else if (alert.tag() == kMobileDataAlertTag) {
        queueDownload();
    }
}

void VDetailDownloadVC::download() {
    // Only the latest chapter's name under the shelf's row; one not kept leaves the name stored.
    (void)DBOperator_bigbook_info::updateBigBookLastName(updatePartName, bigBookId);
    // Select-all left untouched makes this true, and so does ticking each chapter of a fully free
    // list one by one.
    const bool everyChapterCounted = selectedCount_ == static_cast<long long>(dataArray_.size());

    std::vector<std::shared_ptr<BookPart>> picks = selectedPartsArray_;
    // Picks are kept in the order they were tapped, but chapters are queued by number: taps on 5,
    // 2 and 9 are handed over as 2, 5, 9. The sort works on a copy, and equal numbers keep their
    // tap order.
    std::stable_sort(picks.begin(), picks.end(),
                     [](const auto& a, const auto& b) { return a->partnumber < b->partnumber; });
    std::vector<DPartModel> parts;
    std::vector<std::shared_ptr<BookPart>> handed;
    parts.reserve(picks.size());
    for (const auto& pick : picks) {
        // A chapter id names rows and folders: a chapter without a decimal id is not queued.
        const auto partId = platform::decimalValue(pick->part_id.value_or(""));
        // Zero and negative ids are skipped too. A skipped pick never enters handed, which is why
        // the last erase below removes it from the picks.
        if (!partId || *partId <= 0) continue;
        DPartModel part;
        part.bookID = bookId;
        part.partID = *partId;
        part.partNumber = pick->partnumber;
        part.totalSize = formatted("%.2f", pick->partsize);
        part.totalPage = pick->totalpage;
        part.partName = pick->partName.value_or("");
        const std::string url = pick->partUrl.value_or("");
        // Missing and empty texts are treated alike here and for the version, so the row always
        // gets a text for both.
        part.partUrl = std::make_shared<const std::string>(url.empty() ? "null" : url);
        const std::string version = pick->partVersion.value_or("");
        part.partVersion = std::make_shared<const std::string>(version.empty() ? "1" : version);
        parts.push_back(std::move(part));
        // Kept in step with parts, so that after the hand-over each chapter that was asked for can
        // be checked against the table.
        handed.push_back(pick);
    }
    // With nothing to hand over the manager is not called, and the result counts as stored so that
    // no failure message appears.
    const bool stored = parts.empty() || DEradazManager::getInstance().downloadPartsByBookID(bookId, parts);

    // The grid shows what the download tables hold: a pick whose row was stored shows as
    // downloading; one whose row could not be stored (a full disk) stays picked, so that it can be
    // asked for again, and the success message is shown only when every chapter handed over was
    // stored. A pick without a decimal id can never be queued and is let go, as before.
    refreshDownloadedBooks();
    // From here on handed holds only the chapters whose rows are missing. Say A and B were stored,
    // C was not and D has no decimal id: handed goes from A, B, C to C alone, and the picks shrink
    // from four to C.
    std::erase_if(handed, [this](const std::shared_ptr<BookPart>& pick) { return isDownloading(*pick); });
    // The second test is needed because handed is also empty when no pick had a usable id, and
    // that must not be announced as a success.
    const bool everyPickStored = handed.empty() && !parts.empty();
    std::erase_if(selectedPartsArray_, [&handed](const std::shared_ptr<BookPart>& pick) {
        return std::find(handed.begin(), handed.end(), pick) == handed.end();
    });
    // Select-all stays visible while a failed pick remains, since there is still something left to
    // ask for.
    if (everyChapterCounted && selectedPartsArray_.empty() && chooseAll) chooseAll->setHidden(true);
    refreshOperationBar();
    if (collectionView) collectionView->reloadData();
    // At most one message is shown, and none when no pick had a usable id.
    if (everyPickStored) Tool::showMessage(kQueuedToast, view());
    else if (!stored) Tool::showMessage(kQueueFailedToast, view());
}

// --- grid ---

int VDetailDownloadVC::collectionViewNumberOfItemsInSection(ui::CollectionView&, int) {
    return static_cast<int>(dataArray_.size());
}

std::shared_ptr<ui::CollectionViewCell> VDetailDownloadVC::collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                                               ui::IndexPath path) {
    // Tiles are reused while scrolling, so title, status and mark are set afresh from the chapter
    // list and the picks; nothing may rely on what a tile showed before.
    auto cell = view.dequeueReusableCellWithReuseIdentifier(kCellIdentifier, path);
    auto tile = std::dynamic_pointer_cast<VDetailDownloadCell>(cell);
    if (tile && path.item() >= 0 && path.item() < static_cast<int>(dataArray_.size())) {
        const auto& part = dataArray_[static_cast<std::size_t>(path.item())];
        tile->setupCellWithTitle(part->partName.value_or(""),
                                 isDownloading(*part) ? VDetailDownloadCell::kStatusDownloading : VDetailDownloadCell::kStatusFree,
                                 isPicked(part));
    }
    return cell;
}

void VDetailDownloadVC::collectionViewDidSelectItemAtIndexPath(ui::CollectionView& view, ui::IndexPath path) {
    if (path.item() < 0 || path.item() >= static_cast<int>(dataArray_.size())) return;
    auto tile = std::dynamic_pointer_cast<VDetailDownloadCell>(view.cellForItemAtIndexPath(path));
    // Without a tile for this position there is no checked state to toggle, so the tap is dropped
    // before any pick changes.
    if (!tile) return;
    // A chapter already in the download table only brings up a message, which keeps it from being
    // picked and queued a second time.
    if (tile->status() == VDetailDownloadCell::kStatusDownloading) {
        Tool::showMessage(kAlreadyQueued, this->view());
        return;
    }
    const auto& part = dataArray_[static_cast<std::size_t>(path.item())];
    // The tile's own mark decides the direction of the toggle, and the picks and the running count
    // are then brought into line with it.
    tile->setChecked(!tile->checked());
    if (tile->checked()) {
        // The test keeps a chapter from entering the picks twice, which would count its size twice
        // in the bar.
        if (!isPicked(part)) selectedPartsArray_.push_back(part);
        ++selectedCount_;
    } else {
        std::erase(selectedPartsArray_, part);
        --selectedCount_;
    }
    refreshOperationBar();
    // Unchecking a tile does not repaint it, so the reload sets it up again from the picks and
    // brings back the white look.
    view.reloadItemsAtIndexPaths({path});
}

// --- registration ---

void registerDetailDownloadScreen() {
    // Other screens can open this one by its kind and a set of parameters, without depending on
    // the class.
    ScreenRegistry::registerScreen(ScreenKind::DetailDownload, [](const Value& params) -> std::shared_ptr<ui::ViewController> {
        return VDetailDownloadVC::fromParameters(params);
    });
}
