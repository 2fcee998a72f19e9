#pragma once
// The chapter list below the comic detail page's header: the chapters of one source station of the
// comic as a grid of tiles, the station picker, the order switch, and opening a chapter in the
// reader. It also carries out the page's read button (start at the first chapter, or continue from
// the reading history) and download button (the chapter chooser).
//
// Stations load as soon as the comic id is set; the chapters of the chosen station load once the
// page has appeared, the stations and the comic are known and the grid is empty, whatever the order
// in which these arrive. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/SourceStationView.h"
#include "core/store/BigBook.h"
#include "core/store/BookPart.h"
#include "platform/foundation/Value.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/View.h"

namespace platform::ui {
class Button;
class CollectionView;
class ImageView;
class ScrollView;
class ViewController;
}  // namespace platform::ui

class BookDetailSubviewScrollDelegate;

class ComicPartsView : public platform::ui::View,
                       public platform::ui::CollectionViewDataSource,
                       public platform::ui::CollectionViewDelegateFlowLayout,
                       public SourceStationViewDelegate {
public:
    using CompleteBlock = std::function<void(bool success)>;

    static constexpr const char* kWifiAlertTitle = "Pellivar";
    static constexpr const char* kWifiAlertMessage = "当前为非WiFi网络，继续阅读将消耗流量。是否继续阅读？";
    static constexpr const char* kNoStationMessage = "目前没有资源站，后续会及时更新";

    // A panel built and wired (the grid's data source and delegate, the button callbacks).
    static std::shared_ptr<ComicPartsView> createWithXib();

    ComicPartsView();
    ~ComicPartsView() override;

    // --- what the detail page sets ---
    std::weak_ptr<platform::ui::ViewController> homeVC;
    std::weak_ptr<BookDetailSubviewScrollDelegate> directionDelegate;
    std::weak_ptr<platform::ui::ImageView> coverImageView;

    // Ignored when empty or unchanged; otherwise the stations are requested.
    void setBigBookId(const std::string& bigBookId);
    const std::string& bigBookId() const { return bigBookId_; }
    // Ignored when it is the comic already held; otherwise held and a chapter load is attempted.
    void setBigBookInfo(const std::shared_ptr<BigBook>& bigBookInfo);
    const std::shared_ptr<BigBook>& bigBookInfo() const { return bigBookInfo_; }
    void setIsSuperVCDidAppear(bool appeared);
    bool isSuperVCDidAppear() const { return superVCDidAppear_; }
    // Re-reads the current station's reading history and redraws the grid (when it is not empty).
    void refreshCellReadRecord();
    // The tap guard: a tile tap is handled only while it is set; handling one clears it.
    void setFirstInReadVC(bool armed) { firstInReadVC_ = armed; }
    bool isFirstInReadVC() const { return firstInReadVC_; }
    void resetScrollViewTopInsetHeight(double height);
    void resetScrollViewOffsetY(double offsetY);
    // true: continue from the reading history; false: start at the comic's first chapter.
    void readComicHaveReadHistory(bool haveReadHistory, CompleteBlock CompleteBlock);
    // Opens the chapter chooser of the chosen station; false when its chapters can't be had.
    void downloadComicBook(CompleteBlock completeBlock);

    // --- user actions ---
    void sortButtonTapped();
    void sourceStationButtonTapped();
    // A tile tap (index in the grid).
    void tapItemAtIndex(long long index);

    // --- state ---
    const platform::Value& sourceInfoArray() const { return sourceInfoArray_; }
    const std::vector<BookPart>& finalArray() const { return finalArray_; }
    const std::vector<std::string>& allDownloadPartArray() const { return allDownloadPartArray_; }
    long long currentSourceStationIndex() const { return currentSourceStationIndex_; }
    long long lastSourceStationIndex() const { return lastSourceStationIndex_; }
    long long partNumber() const { return partNumber_; }
    long long pageNumber() const { return pageNumber_; }
    bool readBook() const { return readBook_; }
    const std::string& partVersion() const { return partVersion_; }
    long long lastReadBookId() const { return lastReadBookId_; }
    bool isSeriationOrder() const { return seriationOrder_; }
    void setSeriationOrder(bool reversed);
    // The top of the strip holding the two buttons, following the grid's content.
    double topButtonEmbededViewTopConstraint() const { return stripTop_; }

    std::shared_ptr<platform::ui::CollectionView> collectionView() const { return collectionView_; }
    std::shared_ptr<platform::ui::Button> sortButton() const { return sortButton_; }
    std::shared_ptr<platform::ui::Button> sourceStationButton() const { return sourceStationButton_; }

    // --- grid ---
    int collectionViewNumberOfItemsInSection(platform::ui::CollectionView&, int section) override;
    std::shared_ptr<platform::ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(
        platform::ui::CollectionView&, platform::ui::IndexPath path) override;
    void collectionViewDidSelectItemAtIndexPath(platform::ui::CollectionView&, platform::ui::IndexPath path) override;
    void scrollViewDidScroll(platform::ui::ScrollView& scrollView) override;
    void scrollViewWillBeginDragging(platform::ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(platform::ui::ScrollView& scrollView, bool willDecelerate) override;

    void SourceStationView_changeToIndex(SourceStationView& view, long long changeToIndex) override;

    void layoutSubviews() override;
    std::string className() const override { return "ComicPartsView"; }

private:
    void build();
    void stationsArrived(const platform::Value& stations);
    long long chooseSourceStation();
    void readCurrentStationHistory();
    void loadChaptersIfReady();
    void openChapterAtIndex(long long index);
    void startReading();
    void continueReading();
    void switchPushTopic(long long bookId);
    // The comic's history row, reading from the station book; the chapter read is written when the
    // reader is pushed (PushHelper, saveReadPart).
    void recordHistory(const platform::Value& station, long long bookId);
    void indexInSpotlight();
    long long bigBookIdValue() const;
    const platform::Value* station(long long index) const;

    std::string bigBookId_;
    std::shared_ptr<BigBook> bigBookInfo_;
    platform::Value sourceInfoArray_ = platform::Value::array();
    std::vector<BookPart> finalArray_;
    std::vector<std::string> allDownloadPartArray_;
    long long partNumber_ = -1, pageNumber_ = -1;
    bool readBook_ = false;
    std::string partVersion_;
    long long lastReadBookId_ = 0;
    long long currentSourceStationIndex_ = 0;
    long long lastSourceStationIndex_ = -1;
    bool seriationOrder_ = false;
    bool firstInReadVC_ = false;
    bool superVCDidAppear_ = false;
    double beginDraggingOffsetY_ = 0;
    double stripTop_ = 0;

    std::shared_ptr<platform::ui::CollectionView> collectionView_;
    std::shared_ptr<platform::ui::View> strip_;
    std::shared_ptr<platform::ui::Button> sortButton_, sourceStationButton_;
};
