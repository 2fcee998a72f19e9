#include "reader/screen/DevavevReaderVC.h"

#include <algorithm>

#include "catalogue/PushHelper.h"
#include "core/util/Tool.h"
#include "core/util/ViewUtils.h"
#include "platform/device/Screen.h"
#include "platform/graphics/Image.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/SerialQueue.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "reader/danmaku/DanMaKuHelper.h"
#include "reader/danmaku/DanmuInfoButton.h"
#include "reader/screen/ReaderScreenShared.h"
#include "reader/state/CurrentBookReadManager.h"
#include "reader/state/ReaderDownloadManager.h"
#include "reader/views/BookReaderInfoView.h"
#include "reader/views/DirureLandscapeCollectionCell.h"
#include "reader/views/DirureLoadingView.h"
#include "reader/views/DirurePortraintCell.h"
#include "reader/views/VelkBarTypeReader.h"
#include "reader/views/VelkLandscapeReader.h"
#include "reader/views/VelkProtraintReader.h"

namespace ui = platform::ui;

namespace {

constexpr double kBrightnessWidth = 250, kBrightnessHeight = 44;
constexpr double kBrightnessIcon = 20, kBrightnessGap = 12;

using reader_screen::manager;

platform::Screen::Size screen() { return platform::Screen::bounds(); }

}  // namespace

DevavevReaderVC::DevavevReaderVC() = default;

DevavevReaderVC::~DevavevReaderVC() {
    // The manager, the readers and the timer hold the screen weakly: nothing calls it once it is
    // gone. The timer is stopped so that it does not tick for nobody.
    if (updateNetTimer) updateNetTimer->invalidate();
}

std::shared_ptr<DevavevReaderVC> DevavevReaderVC::self() {
    return std::static_pointer_cast<DevavevReaderVC>(shared_from_this());
}

// --- loading ---

void DevavevReaderVC::viewDidLoad() {
    auto root = view();
    root->setBackgroundColor(platform::Color::black());
    root->layoutIfNeeded();
    isFirstInit = true;

    // The shared reading state, prepared for the chapter the reader entry stored.
    auto& m = manager();
    m.refreshManager();
    m.setDelegate(self());
    bookInfo = &m.bookInfo();
    setupInfo = &m.readerSetup();
    bookPartList = bookInfo->bookPartList;
    setupInfo->setZoomScale(1.0);
    if (setupInfo->isBarComic) {
        // A strip comic is read portrait from memory whatever this answers; a setting not kept leaves
        // the orientation stored for the other comics.
        (void)setupInfo->setIsPortrait(true);
        setupInfo->setPortraintShowType(1);
    } else {
        setupInfo->setPortraintShowType(0);
    }

    bookReaderInfoView = BookReaderInfoView::createWithXib();
    if (bookReaderInfoView) {
        root->addSubview(bookReaderInfoView);
        if (setupInfo->isPortrait()) bookReaderInfoView->refreshInfoViewWherePortraintLayout();
        else bookReaderInfoView->refreshInfoViewWhereLandscapeLayoutWithAngle(CurrentReaderSetup::kHalfPi);
    }
    followNetworkChanges();

    if (setupInfo->isOpenDanmuSystem()) {
        danMaKuHelper = DanMaKuHelper::initWithDanMaKuSuperView(root);
        danmuInfoButton = std::make_shared<DanmuInfoButton>();
        if (!Tool::isOpenDanMu()) danmuInfoButton->pauseDanmuFunction();
        root->addSubview(danmuInfoButton);
    }

    buildBrightnessView();
    buildLoadingView();
    createButtonAction();
}

void DevavevReaderVC::buildBrightnessView() {
    brightnessView = ui::make(ui::Rect{0, 0, kBrightnessWidth, kBrightnessHeight});
    brightnessView->setBackgroundColor(platform::Color{0, 0, 0, 0.7});
    brightnessView->layer().setCornerRadius(6);
    const double iconY = (kBrightnessHeight - kBrightnessIcon) / 2;
    auto smaller = ui::make<ui::ImageView>(ui::Rect{kBrightnessGap, iconY, kBrightnessIcon, kBrightnessIcon});
    auto bigger = ui::make<ui::ImageView>(
        ui::Rect{kBrightnessWidth - kBrightnessGap - kBrightnessIcon, iconY, kBrightnessIcon, kBrightnessIcon});
    const double sliderX = 2 * kBrightnessGap + kBrightnessIcon;
    auto slider = ui::make<ui::Slider>(ui::Rect{sliderX, 7, kBrightnessWidth - 2 * sliderX, 30});
    smaller->setImage(platform::Image::named("read_change_brightness_nor"));
    bigger->setImage(platform::Image::named("read_brightness_nor"));
    brightnessView->addSubview(smaller);
    brightnessView->addSubview(slider);
    brightnessView->addSubview(bigger);
    smallerBrightnessIV = smaller;
    biggerBrightnessIV = bigger;
    brightnessSlider = slider;

    brightnessView->setHidden(true);
    slider->setValue(platform::Screen::brightness());
    brightnessView->setCenter({screen().width / 2, screen().height / 2});
    view()->addSubview(brightnessView);
}

void DevavevReaderVC::buildLoadingView() {
    dirureLoadingView = DirureLoadingView::createWithXib();
    if (!dirureLoadingView) return;
    view()->addSubview(dirureLoadingView);
    dirureLoadingView->showDirureLoadingView();
    if (!setupInfo->isPortrait()) dirureLoadingView->setTransform(ui::AffineTransform::rotation(CurrentReaderSetup::kHalfPi));
    std::weak_ptr<DevavevReaderVC> weak = self();
    // The overlay has stopped its timer before it calls this.
    dirureLoadingView->backBlock = [weak] {
        auto screen = weak.lock();
        if (!screen) return;
        if (auto nav = screen->navigationController()) nav->popViewControllerAnimated(true);
    };
}

// --- appearing and leaving ---

void DevavevReaderVC::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    didDisappear = false;
    if (!Tool::isReadDownloading()) {
        // Nothing to say when a chapter's pause can't be stored: it goes on downloading, as its row
        // says wherever downloads are shown, and the reader asked nothing of the person.
        platform::GlobalQueue::async([] { (void)ReaderDownloadManager::getInstance()->pauseAllDownloadTask(); });
    }
    ui::Application::shared().setStatusBarHidden(true);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, false);
}

void DevavevReaderVC::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    closeSliderPopFunction();
    if (!isFirstInit) return;
    buildReader();
    prepareData();
    isFirstInit = false;
}

void DevavevReaderVC::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    didDisappear = true;
    openSliderPopFunction();
    if (auto nav = navigationController()) {
        const auto& stack = nav->viewControllers();
        const bool inStack = std::any_of(stack.begin(), stack.end(), [this](const auto& c) { return c.get() == this; });
        if (!inStack) quitReader();
        nav->setNavigationBarHidden(false, false);
    }
    ui::Application::shared().setStatusBarHidden(false);
}

void DevavevReaderVC::quitReader() {
    if (quit_) return;
    quit_ = true;
    networkObserver_.reset();
    if (updateNetTimer) updateNetTimer->invalidate();
    updateNetTimer.reset();
    if (danMaKuHelper) danMaKuHelper->clearDanMakuRelated();
    danMaKuHelper.reset();
    if (Tool::isWifiOnly() && Tool::getNetWorkType() == 5) {
        // As for the pause: a chapter whose resume can't be stored stays paused, as its row says.
        platform::GlobalQueue::async([] { (void)ReaderDownloadManager::getInstance()->resumeAllDownloadTask(); });
    }
    auto& m = manager();
    m.removeLandscapeModeObserver();
    m.quitBookReader();
}

// --- the reader and the data ---

void DevavevReaderVC::buildReader() {
    auto& m = manager();
    // The chapter's count as the manager fixed it for this reading (the current chapter is the
    // list's), and the page to open at within it.
    const auto listed = listedChapter(bookInfo->currentBookPart);
    const auto current = listed ? listed : bookInfo->currentBookPart;
    const BookPart chapter = current ? *current : BookPart();
    const long long section = m.indexPathSectionWithBookPart(chapter);
    const long long item = m.indexItemWithTotalPages(chapter.totalpage, m.currentPositionWithinChapter());
    endDeceleIndexPath = IndexPath::forItem(static_cast<int>(item), static_cast<int>(section));

    if (setupInfo->isBarComic) {
        installReader(ReaderKind::Strip);
    } else if (setupInfo->isPortrait()) {
        installReader(ReaderKind::Pages);
    } else {
        m.addLandscapeModeObserver();
        installReader(ReaderKind::Landscape);
    }
}

void DevavevReaderVC::installReader(ReaderKind kind) {
    auto root = view();
    auto me = self();
    std::weak_ptr<DevavevReaderVC> weak = me;
    auto single = std::make_shared<ui::TapGestureRecognizer>();
    single->setNumberOfTapsRequired(1);
    single->setNumberOfTouchesRequired(1);
    std::shared_ptr<ui::TapGestureRecognizer> twice;
    auto doubleTap = [&](void (DevavevReaderVC::*handler)(ui::GestureRecognizer&)) {
        twice = std::make_shared<ui::TapGestureRecognizer>([weak, handler](ui::GestureRecognizer& g) {
            if (auto s = weak.lock()) ((*s).*handler)(g);
        });
        twice->setNumberOfTapsRequired(2);
        twice->setNumberOfTouchesRequired(1);
        single->requireGestureRecognizerToFail(twice);
    };

    std::shared_ptr<ui::ScrollView> reader;
    switch (kind) {
    case ReaderKind::Strip:
        barReader = VelkBarTypeReader::initWithIndexPath(endDeceleIndexPath);
        reader = barReader;
        single->addAction([weak](ui::GestureRecognizer& g) {
            if (auto s = weak.lock()) s->tapBarReader(g);
        });
        doubleTap(&DevavevReaderVC::doubleTapBarReaderContentView);
        break;
    case ReaderKind::Pages:
        portraintReader = PortraintReaderView::initWithIndexPath(endDeceleIndexPath);
        portraintReader->setPortraintDelegate(std::weak_ptr<VelkPortraintReaderDelegate>(me));
        reader = portraintReader;
        single->addAction([weak](ui::GestureRecognizer& g) {
            if (auto s = weak.lock()) s->tapPortraintCollectionView(g);
        });
        doubleTap(&DevavevReaderVC::doubleTapPortraintCollectionView);
        break;
    case ReaderKind::Landscape:
        landscapeReader = VelkLandscapeReader::initWithIndexPath(endDeceleIndexPath);
        landscapeReader->setLandscapeDelegate(std::weak_ptr<VelkLandscapeReaderDelegate>(me));
        landscapeReader->setTransform(ui::AffineTransform::rotation(CurrentReaderSetup::kHalfPi));
        reader = landscapeReader;
        single->addAction([weak](ui::GestureRecognizer& g) {
            if (auto s = weak.lock()) s->tapLandscapeCollectionView(g);
        });
        if (danmuInfoButton) danmuInfoButton->setHidden(true);
        break;
    }
    root->insertSubview(reader, 0);
    reader->setDelegate(std::weak_ptr<ui::ScrollViewDelegate>(me));
    reader->addGestureRecognizer(single);
    if (twice) reader->addGestureRecognizer(twice);
}

void DevavevReaderVC::prepareData() {
    if (bookPartList.empty()) {
        toast(kEmptyListMessage);
        return;
    }
    if (portraintReader) {
        portraintReader->reloadData();
        portraintReader->scrollToItemAtIndexPath(endDeceleIndexPath, 1, false);
    } else if (auto strip = stepReader()) {
        strip->scrollToItemAtIndexPath(endDeceleIndexPath, 1, false);
    }
    auto& m = manager();
    const auto opening = bookInfo->currentBookPart;
    if (m.needDownloadImageUrlsWithBookPart(opening)) {
        // The overlay waits for the answer of a request that runs: a list or a failure takes it
        // down, and a failure of the opened chapter's list says why it does not show. The move
        // asks for the chapters around the position (the opened chapter is always one of the
        // reading's list).
        awaitedChapterId_ = opening ? opening->part_id : std::nullopt;
        m.changToIndexPath(endDeceleIndexPath);
        if (!m.isAwaitingPageList()) removeLoadingViewLater();
    } else {
        removeLoadingViewLater();
    }

    std::weak_ptr<DevavevReaderVC> weak = self();
    updateNetTimer = platform::Timer::scheduled(kNetworkInterval, true, [weak] {
        if (auto s = weak.lock()) s->refreshNetworkStatus();
    });
    refreshDanmu();
}

void DevavevReaderVC::removeLoadingViewLater() {
    std::weak_ptr<DevavevReaderVC> weak = self();
    platform::MainLoop::instance().postAfter(kOverlayDelay, [weak] {
        if (auto s = weak.lock()) s->removeLoadingView();
    });
}

void DevavevReaderVC::removeLoadingView() {
    if (dirureLoadingView) {
        dirureLoadingView->setHidden(true);
        dirureLoadingView->invalidateTimer();
        dirureLoadingView->removeFromSuperview();
        dirureLoadingView.reset();
        if (awaitedFailure_) toast(*awaitedFailure_);
    }
    awaitedChapterId_.reset();
    awaitedFailure_.reset();
    createTipDanmuImageView();
}

std::shared_ptr<ui::ScrollView> DevavevReaderVC::readerInUse() const {
    if (!setupInfo) return nullptr;
    if (!setupInfo->isPortrait()) return landscapeReader;
    if (setupInfo->portraintShowType == 1) return barReader;
    return portraintReader;
}

std::shared_ptr<BookPart> DevavevReaderVC::listedChapter(const std::shared_ptr<BookPart>& part) const {
    if (!part) return nullptr;
    for (const auto& listed : bookPartList) {
        if (listed == part) return listed;
    }
    if (!part->part_id) return nullptr;
    for (const auto& listed : bookPartList) {
        if (listed && listed->part_id == part->part_id) return listed;
    }
    return nullptr;
}

void DevavevReaderVC::currentManager(CurrentBookReadManager& m, const std::shared_ptr<BookPart>& andCompletedBookPart,
                                     bool andPagesChange, long long andNewPages,
                                     const std::optional<std::string>& andError) {
    if (andError && !andError->empty() && andCompletedBookPart) {
        if (auto listed = m.listedChapterInPlaceOf(*andCompletedBookPart)) {
            reopenAtListedChapter(listed, listed->partnumber == andCompletedBookPart->partnumber
                                              ? m.currentPositionWithinChapter()
                                              : 1);
            return;
        }
    }
    if (andError && !andError->empty()) {
        // The cells keep their own display; the list the overlay waits for says why it failed.
        if (dirureLoadingView && andCompletedBookPart && awaitedChapterId_ &&
            andCompletedBookPart->part_id == awaitedChapterId_)
            awaitedFailure_ = *andError;
    } else {
        showArrivedList(m, andCompletedBookPart, andPagesChange, andNewPages);
    }
    // Every answer, a list of any chapter or a failure, ends the wait.
    if (dirureLoadingView) removeLoadingViewLater();
}

void DevavevReaderVC::reopenAtListedChapter(const std::shared_ptr<BookPart>& chapter, long long page) {
    // The reading leaves the withdrawn chapter (its position, never shown, is not stored) and opens
    // again at the listed one the way every chapter is entered, which makes it the chapter read.
    const std::string comic = std::to_string(bookInfo->bigBookId);
    const auto book = bookInfo->currentBookId;
    const auto name = bookInfo->currentBookName;
    const auto version = setupInfo ? setupInfo->partVersion : std::nullopt;
    const BookPart listed = *chapter;
    std::weak_ptr<DevavevReaderVC> weak = self();
    platform::MainLoop::instance().post([weak, comic, book, name, version, listed, page] {
        auto s = weak.lock();
        auto nav = s ? s->navigationController() : nullptr;
        if (!nav || nav->topViewController() != s) return;
        nav->popViewControllerAnimated(false);
        PushHelper::push2BookReaderWithNav(nav->topViewController(), comic, book.value_or(""), name, listed, page,
                                           false, true, version, std::nullopt, std::nullopt);
    });
}

void DevavevReaderVC::showArrivedList(CurrentBookReadManager& m, const std::shared_ptr<BookPart>& andCompletedBookPart,
                                      bool andPagesChange, long long andNewPages) {
    // A list of a chapter that is not in this reading's list changes nothing on screen.
    const auto chapter = listedChapter(andCompletedBookPart);
    if (!chapter) return;
    // The chapter's count is known from here on, also when it equals the 1 that stood in for it.
    const bool countKnownNow =
        andNewPages > 0 && (chapter->totalpageStandsIn || andCompletedBookPart->totalpageStandsIn);
    if (andNewPages > 0) {
        chapter->totalpageStandsIn = false;
        andCompletedBookPart->totalpageStandsIn = false;
    }
    if (andPagesChange) {
        const long long section = m.indexPathSectionWithBookPart(*chapter);
        chapter->totalpage = andNewPages;
        if (andCompletedBookPart != chapter) andCompletedBookPart->totalpage = andNewPages;
        if (portraintReader) portraintReader->changeItemCountInfoWithSection(section, andNewPages);
        else if (auto strip = stepReader()) strip->changeItemCountInfoWithSection(section, andNewPages);
        if (chapter == bookInfo->currentBookPart) keepPositionWithinChapter(m, section);
    }
    if (andPagesChange || countKnownNow) refreshReaderBookInfo();
    // Only the cells still waiting for a source get a fresh model.
    if (portraintReader) {
        for (const auto& cell : portraintReader->visibleCells()) {
            if (cell->model.errorDescription.value_or("").empty()) continue;
            cell->refreshCellWithModel(m.getModelWithIndexPath(cell->indexPath), cell->indexPath);
        }
    } else if (auto strip = stepReader()) {
        for (const auto& cell : strip->visibleCells()) {
            if (cell->model.errorDescription.value_or("").empty()) continue;
            cell->refreshCellWithModel(m.getModelWithIndexPath(cell->indexPath), cell->indexPath);
        }
    }
}

void DevavevReaderVC::keepPositionWithinChapter(CurrentBookReadManager&, long long) {
    // The reader renumbered its page within the new count and kept it on screen (a turn under way
    // goes on from it in its direction): the record and every view of the page follow the reader.
    updatePosition();
    // The page's bullet comments follow the page the list now names; a swipe under way asks for
    // them when it settles.
    auto reader = readerInUse();
    if (reader && !reader->isTracking() && !reader->isDecelerating()) refreshDanmu();
}

long long DevavevReaderVC::numberOfSectionsInVelkProtraintReader(PortraintReaderView&) {
    return static_cast<long long>(bookPartList.size());
}

long long DevavevReaderVC::VelkProtraintReader(PortraintReaderView&, long long numberOfItemsInSection) {
    const auto n = static_cast<long long>(bookPartList.size());
    const long long s = numberOfItemsInSection;
    const long long element = isRightHand() ? n - 1 - s : s;
    if (element < 0 || element >= n || !bookPartList[static_cast<std::size_t>(element)]) return 0;
    return bookPartList[static_cast<std::size_t>(element)]->totalpage;
}

bool DevavevReaderVC::isRightHand() const { return !setupInfo || setupInfo->isRightHand(); }

void DevavevReaderVC::toast(const std::string& text) { ViewUtils::showToast(text); }
