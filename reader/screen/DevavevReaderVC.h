#pragma once
// The reading screen. Pushed by the reader entry each time a chapter is opened, it re-initialises
// the shared reading-state manager, hosts one of the three reader views (portrait pages, the
// vertical strip or landscape pages) with the status strip, the loading overlay, the bullet-comment
// layer and its button and the brightness panel, and follows the reader: taps step a page or a
// screen, every settled move goes to the manager, the ends of the comic say so and open the
// end-of-comic page. While it shows, running downloads are paused; leaving the navigation stack
// ends the reading (position written, timers stopped, downloads resumed on Wi-Fi). Main thread
// only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/store/BookPart.h"
#include "platform/graphics/Image.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/UITypes.h"
#include "platform/ui/ViewController.h"
#include "reader/state/CurrentBookReaderManagerDelegate.h"
#include "reader/screen/DiyShareEditor.h"
#include "reader/state/ReaderEndPageHost.h"
#include "reader/views/VelkLandscapeReaderDelegate.h"
#include "reader/views/VelkPortraintReaderDelegate.h"

namespace platform {
class Image;
class Timer;
}
namespace platform::ui {
class GestureRecognizer;
class ImageView;
class Slider;
class View;
}  // namespace platform::ui

class BookReaderInfoView;
class CurrentBookInfo;
class CurrentReaderSetup;
class DanMaKuHelper;
class DanmuInfoButton;
class DirureLoadingView;
class LandscapeSetupView;
class PortraintSetupView;
class StripReaderView;
class VelkBarTypeReader;
class VelkLandscapeReader;
class VelkProtraintReader;

// The portrait reader's class, named apart from its data-source operation of the same name.
using PortraintReaderView = ::VelkProtraintReader;

class DevavevReaderVC : public platform::ui::ViewController,
                        public platform::ui::ScrollViewDelegate,
                        public CurrentBookReaderManagerDelegate,
                        public VelkLandscapeReaderDelegate,
                        public VelkPortraintReaderDelegate,
                        public ReaderEndPageHost,
                        public platform::ui::AlertViewDelegate,
                        public DiyShareEditorDelegate {
public:
    using IndexPath = platform::ui::IndexPath;

    static constexpr double kOverlayDelay = 0.5;
    static constexpr double kNetworkInterval = 30.0;
    static constexpr double kNetworkMessageDuration = 1.2;
    // A tap's distance from the quarter turn that still counts as the quarter turn (radians).
    static constexpr double kAngleTolerance = 0.1;

    static constexpr const char* kEmptyListMessage = "章节列表获取失败, 请退出阅读器";
    static constexpr const char* kFirstPageMessage = "这里是第一页！";
    static constexpr const char* kLastPageMessage = "已经是最后一页了！";
    static constexpr const char* kLastPagePulledMessage = "已经是最后一页了";
    static constexpr const char* kLastPageFlungMessage = "已经是最后一页！";
    static constexpr const char* kCellularMessage = "您的网络已经切换到蜂窝网络环境";

    DevavevReaderVC();
    ~DevavevReaderVC() override;

    // --- life cycle ---
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool prefersStatusBarHidden() override { return true; }

    // Ends the reading once: network timer stopped, bullet comments cleared, downloads resumed when
    // the Wi-Fi-only setting is on and the device is on Wi-Fi, the manager's orientation observer
    // removed and its reading quit (history written, an accepted pre-read started).
    void quitReader() override;

    // --- taps and steps ---
    void tapPortraintCollectionView(platform::ui::GestureRecognizer& recognizer);
    void tapBarReader(platform::ui::GestureRecognizer& recognizer);
    void tapLandscapeCollectionView(platform::ui::GestureRecognizer& recognizer);
    void doubleTapPortraintCollectionView(platform::ui::GestureRecognizer& recognizer);
    void doubleTapBarReaderContentView(platform::ui::GestureRecognizer& recognizer);
    // The tap handlers' decisions for a point in the screen's view.
    void tapPortraintAt(platform::Point point);
    void tapBarReaderAt(platform::Point point);
    void tapLandscapeAt(platform::Point point);
    void scrollViewCollectionViewToLeftPage();
    void scrollViewCollectionViewToRightPage();
    void scrollViewCollectionViewToUpPage();
    void scrollViewCollectionViewToDownPage();
    // Pushes the end-of-comic page, unless one is already on the navigation stack.
    void pushToNoMorePartVC();
    void refreshReaderBookInfo();

    // --- the network, the back swipe, bullet comments ---
    void refreshNetworkStatus();
    // The status strip names the network kind: every change of the device's network refreshes it
    // at once, as a page move does, from loading until the reading ends.
    void followNetworkChanges();
    void openSliderPopFunction();
    void closeSliderPopFunction();
    void refreshDanmu();

    // --- ScrollViewDelegate (the reader in use) ---
    void scrollViewDidScroll(platform::ui::ScrollView& scrollView) override;
    void scrollViewWillBeginDragging(platform::ui::ScrollView& scrollView) override;
    void scrollViewWillEndDragging(platform::ui::ScrollView& scrollView, platform::Point velocity,
                                   platform::Point* targetContentOffset) override;
    void scrollViewDidEndDragging(platform::ui::ScrollView& scrollView, bool willDecelerate) override;
    void scrollViewWillBeginDecelerating(platform::ui::ScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(platform::ui::ScrollView& scrollView) override;
    std::shared_ptr<platform::ui::View> viewForZoomingInScrollView(platform::ui::ScrollView& scrollView) override;
    void scrollViewDidEndZooming(platform::ui::ScrollView& scrollView, platform::ui::View* view, double scale) override;

    // --- CurrentBookReaderManagerDelegate ---
    // The reading opened again at `chapter`, page `page`, in place of a withdrawn one.
    void reopenAtListedChapter(const std::shared_ptr<BookPart>& chapter, long long page);
    void currentManager(CurrentBookReadManager& manager, const std::shared_ptr<BookPart>& andCompletedBookPart,
                        bool andPagesChange, long long andNewPages,
                        const std::optional<std::string>& andError) override;
    void landscapeModeNeedToChangeWithRotation(double rotation) override;
    void currentManagerAndChangeToNewBookPart(CurrentBookReadManager& manager,
                                              const std::shared_ptr<BookPart>& part) override;
    void currentManagerAndChnagToPageNum(CurrentBookReadManager& manager, long long pageNum) override;
    void currentManagerAndPreReadEradaZize(CurrentBookReadManager& manager, double size) override;

    // --- VelkPortraintReaderDelegate ---
    long long numberOfSectionsInVelkProtraintReader(PortraintReaderView& reader) override;
    long long VelkProtraintReader(PortraintReaderView& reader, long long numberOfItemsInSection) override;

    // --- what the screen holds ---
    CurrentBookInfo* bookInfo = nullptr;     // the manager's records, which live as long as the process
    CurrentReaderSetup* setupInfo = nullptr;
    std::vector<std::shared_ptr<BookPart>> bookPartList;
    IndexPath endDeceleIndexPath;
    std::shared_ptr<PortraintReaderView> portraintReader;
    std::shared_ptr<VelkBarTypeReader> barReader;
    std::shared_ptr<VelkLandscapeReader> landscapeReader;
    std::shared_ptr<DirureLoadingView> dirureLoadingView;
    std::shared_ptr<BookReaderInfoView> bookReaderInfoView;
    std::shared_ptr<DanMaKuHelper> danMaKuHelper;
    std::shared_ptr<DanmuInfoButton> danmuInfoButton;
    std::shared_ptr<platform::ui::View> brightnessView;
    std::weak_ptr<platform::ui::Slider> brightnessSlider;
    std::weak_ptr<platform::ui::ImageView> smallerBrightnessIV;
    std::weak_ptr<platform::ui::ImageView> biggerBrightnessIV;
    std::shared_ptr<platform::Timer> updateNetTimer;
    bool isFirstInit = false;
    bool didDisappear = false;
    bool isDidDisappear() const { return didDisappear; }
    bool hasQuit() const { return quit_; }

    // The reader in use: landscape when not portrait, else the strip in strip mode, else pages.
    std::shared_ptr<platform::ui::ScrollView> readerInUse() const;

    // --- the control panels and their actions ---
    // A tap on the middle of the page lays a control panel over it (portrait pages and the strip
    // share the portrait panel; landscape has its own, turned a quarter). The panels' buttons share
    // or save the page's picture, open the brightness panel, feedback and the comic's circle, and
    // ask for the pre-read of the chapters ahead; the bullet-comment button opens the composer.
    static constexpr const char* kShareNotLoadedMessage = "请在加载完成后分享！";
    static constexpr const char* kAlbumRefusedMessage = "请去设置->隐私修改Pellivar访问相册权限";
    static constexpr const char* kAlbumSavedMessage = "成功保存到相册";
    static constexpr const char* kNoPreReadMessage = "没有章节可以预读";
    static constexpr const char* kLastPartPreReadMessage = "当前为最后一话不能进行预读";
    static constexpr const char* kPreReadTitle = "发起预读";
    // Filled with the size in megabytes.
    static constexpr const char* kPreReadFormat = "我们将为您自动下载后面的全部章节共%.2fM\nPS:在下载管理中可删除";
    static constexpr const char* kPreReadCancel = "忽略";
    static constexpr const char* kPreReadConfirm = "确定";
    static constexpr const char* kPreReadDoneTitle = "预读提示";
    static constexpr const char* kPreReadDoneMessage = "您发起过预读了 我们将为您自动下载后面章节\nPS:在下载管理中可删除";
    static constexpr const char* kPreReadDoneButton = "取消提示";
    // Tags of the pre-read alerts: the manager's offer, the button's offer, the button's reminder.
    static constexpr long kOfferAlertTag = 0, kButtonOfferAlertTag = 1, kReminderAlertTag = 4;
    static constexpr const char* kCircleEvent = "circle_related";
    static constexpr const char* kCircleEventLabel = "阅读器进入";

    // Showing the portrait panel pauses the bullet comments; every way it goes away (its buttons, a
    // tap, a mode change, landscape included) hides it through `hiddenPortraintSetupView`, which
    // resumes them.
    void showPortraintSetupView();
    void hiddenPortraintSetupView();
    void showLandscapeSetupView();
    void hiddenLandscapeSetupView();
    // Attach the screen's actions to a newly created panel.
    void portraintSetupViewButtonAction();
    void landscapeSetupViewButtonAction();
    // Attaches the brightness slider and the bullet-comment button (at loading).
    void createButtonAction();
    // The pre-read asked for by a panel's button.
    void preReadButtonClick();
    // The picture of the current page's cell; null while the page has not loaded.
    platform::Image currentPageImage() const;
    // Shares the current page's picture through the picture editor, or says it has not loaded.
    void shareCurrentPage();
    // Saves the current page's picture to the photo album; nothing while it has not loaded.
    void saveCurrentPage();
    void saveImageToAlbumWithImage(const platform::Image& image);
    void imageSavedToPhotosAlbum(const platform::Image& image, const std::optional<std::string>& didFinishSavingWithError);
    // Opens the bullet-comment composer for the current page.
    void sendDanmu();
    // AlertViewDelegate: the answer to a pre-read alert.
    void alertViewClickedButtonAtIndex(platform::ui::AlertView& alertView, int buttonIndex) override;
    // DiyShareEditorDelegate: the editor hands back the picture to share.
    void diyActivity(platform::ui::ViewController& editor, const platform::Image& didCutImage) override;

    std::shared_ptr<PortraintSetupView> portraintSetupView;
    std::shared_ptr<LandscapeSetupView> landscapeSetupView;
    // The pre-read alert on show, if any.
    std::shared_ptr<platform::ui::AlertView> preReadAlertView;

    // --- mode switches, device turns and tips ---
    // Pages, strip, hand and orientation change the reader in place and keep the page on show; a
    // change between left-hand pages and any other order mirrors the position. In landscape the
    // views follow the device's turns. Tip pictures explain the gestures; the bullet-comment tip
    // shows once per installation.
    static constexpr double kTipFadeDuration = 0.5;
    static constexpr double kRotationDuration = 0.5;
    static constexpr double kHoriTipWidth = 140, kHoriTipHeight = 110;
    static constexpr double kVerTipWidth = 140, kVerTipHeight = 140;
    static constexpr const char* kDanmuTipKey = "needShowDanmuTipKey";
    static constexpr const char* kDanmuTipShown = "NeedShowDanmuTipKey";
    static constexpr const char* kLeftHandTitle = "左手模式";
    static constexpr const char* kRightHandTitle = "右手模式";

    // The portrait panel's buttons: pages or strip, the hand, landscape; the landscape panel's
    // portrait button.
    void scrollDirectionButtonClick();
    void handModeButtonClick();
    void landscapeButtonClick();
    void portraintButtonClick();
    void changeToPortraintBaryType();
    void changeToPortraintNormalType();
    void changeToRightHandMode();
    void changeToLeftHandMode();
    void changeToLandscapeLayout();
    void changeToPortraintLayout();
    void createTipBarImageView();
    void createTipPortraintImageView();
    void createTipLandscapeImageView();
    void createTipDanmuImageView();
    void dismissTipImage(platform::ui::GestureRecognizer& recognizer);
    // YES: the pages' tip; NO: the strip's.
    void showScrollDirecrtionTipImageWithDirection(bool pages);
    void hiddenScrollDirectionTipImage();
    // The tip pictures for the main screen and the device family; none for the bullet-comment tip
    // on a screen it was not drawn for.
    static std::string tipBarImageName();
    static std::string tipPortraintImageName(bool rightHand);
    static std::string tipLandscapeImageName();
    static std::optional<std::string> danmuTipImageName();
    // (section, item) of a reader with `sections` sections and `items` pages in that section, in
    // the opposite order.
    static IndexPath mirroredIndexPath(IndexPath indexPath, long long sections, long long items);

    std::shared_ptr<platform::ui::ImageView> tipImageView;
    std::shared_ptr<platform::ui::View> fullScreenView;

private:
    std::shared_ptr<DevavevReaderVC> self();
    void buildBrightnessView();
    void buildLoadingView();
    void buildReader();
    void prepareData();
    void removeLoadingViewLater();
    // Takes the overlay down; a failure of the list it waited for is shown as the overlay goes.
    void removeLoadingView();
    // A page list that arrived: the chapter's count and the cells that waited for it.
    void showArrivedList(CurrentBookReadManager& manager, const std::shared_ptr<BookPart>& chapter, bool pagesChange,
                         long long newPages);
    // The current chapter's count changed: the reader has renumbered its page within the new count;
    // the reading record and every view of the page (strip, panel) follow the reader.
    void keepPositionWithinChapter(CurrentBookReadManager& manager, long long section);
    // The chapter of the list that `part` stands for (the same object, or the same id), or none.
    std::shared_ptr<BookPart> listedChapter(const std::shared_ptr<BookPart>& part) const;
    // After a move settles: the reader's page becomes the position, goes to the manager and the
    // status strip.
    void updatePosition();
    void cancelDanmu();
    // The strip reader in portrait, the landscape reader otherwise.
    std::shared_ptr<StripReaderView> stepReader() const;
    bool isRightHand() const;
    double springTop(const StripReaderView& reader) const;
    void toast(const std::string& text);

    // --- mode switches (their own block) ---
    enum class ReaderKind { Pages, Strip, Landscape };
    // Makes a reader of that kind at `endDeceleIndexPath` and puts it at the back of the view with
    // its delegates and taps.
    void installReader(ReaderKind kind);
    // Takes down the loading overlay on show, if any, and puts up a new one.
    void putUpNewLoadingView();
    void showTipImage(const platform::Image& image, const platform::ui::Rect& frame, std::optional<double> angle);
    void rotateLandscapePanel(double angle);
    void setHandModeButtonTitle(const std::string& title);

    bool quit_ = false;
    std::unique_ptr<platform::NotificationCenter::Token> networkObserver_;
    std::weak_ptr<platform::ui::ViewController> endPage_;
    // The chapter whose page list the loading overlay waits for, and why that list failed.
    std::optional<std::string> awaitedChapterId_;
    std::optional<std::string> awaitedFailure_;
};
