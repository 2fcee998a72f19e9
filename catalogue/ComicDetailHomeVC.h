#pragma once
// The page of one comic: a header (cover, name, author, subject, star level, best discussion line,
// brief, statistics, download / read / delivery / review buttons), the chapter list by source
// station beneath it, a bottom bar with share and feedback, and a collect toggle in the navigation
// bar. The header follows the chapter list's scrolling and fades out with the navigation bar; the
// bottom bar slides away while the user reads on down the list.
//
// The page is given only the comic id (`setBigBookId` before its view loads); it fetches or reads
// everything else, and re-reads the collected and read states each time it is about to appear.
#include <array>
#include <memory>
#include <string>

#include "catalogue/BookDetailSubviewScrollDelegate.h"
#include "core/store/BigBook.h"
#include "frame/BaseVC.h"
#include "platform/graphics/Color.h"
#include "platform/ui/ScrollViewDelegate.h"

namespace platform::ui {
class ActivityIndicatorView;
class Button;
class ImageView;
class Label;
class ScrollView;
class View;
}  // namespace platform::ui

class BookDetailHeaderView;
class ComicPartsView;
class RoundCornerImageView;

class ComicDetailHomeVC : public BaseVC,
                          public BookDetailSubviewScrollDelegate,
                          public platform::ui::ScrollViewDelegate {
public:
    static constexpr const char* kStartReading = "开始阅读";
    static constexpr const char* kContinueReading = "继续阅读";
    static constexpr const char* kDownloadFailed = "出现错误，请重试";
    static constexpr const char* kUncollected = "已从书架删除";
    static constexpr const char* kUncollectFailed = "取消收藏失败，请重试";
    static constexpr const char* kCollected = "添加书架成功请点击书架查看";
    static constexpr const char* kCollectFailed = "加入收藏失败，请重试";

    // The image names of the five stars (left to right) for a score, taken at the decimal it was
    // written with: full stars up to its integer part, a half star after them when the fraction
    // lies in [0.3, 0.7], empty stars elsewhere.
    static std::array<std::string, 5> starImageNames(double gradescore);

    ComicDetailHomeVC();
    ~ComicDetailHomeVC() override;

    void setBigBookId(const std::string& bigBookId) { bigBookId_ = bigBookId; }
    const std::string& bigBookId() const { return bigBookId_; }
    // A different comic (object identity) fills the header again; the same one does nothing.
    void setBigBookInfo(const std::shared_ptr<BigBook>& bigBookInfo);
    const std::shared_ptr<BigBook>& bigBookInfo() const { return bigBookInfo_; }

    void setCollected(bool collected);
    bool haveCollected() const { return collected_; }
    void setRead(bool read);
    bool haveRead() const { return read_; }
    void setShowWholeBrief(bool show);
    bool isShowWholeBrief() const { return showWholeBrief_; }
    void setHeaderViewHeight(double height);
    double headerViewHeight() const { return headerViewHeight_; }
    double currentSubScrollViewOffsetY() const { return currentSubScrollViewOffsetY_; }
    // Where the chapter list's first row starts: below the header under the bars.
    double subScrollViewTopInset() const { return headerViewHeight_ + 64 + 9; }
    // The star images shown, left to right (empty names before the comic is known).
    const std::array<std::string, 5>& shownStarImageNames() const { return shownStars_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void setRightNavigationBarItem() override;

    // --- the chapter list's reports ---
    void scrollView(platform::ui::View& scrollView, bool scrollDirection) override;
    void subScrollViewDidScroll(platform::ui::ScrollView& scrollView) override;
    // The pager's own scrolling.
    void scrollViewDidScroll(platform::ui::ScrollView& scrollView) override;

    // --- taps ---
    void shareButtonTapped();
    void feedbackButtonTapped();
    void tucaoButtonTapped();
    void downloadButtonTapped();
    void readButtonTapped();
    void postButtonTapped();
    void collectButtonTapped();
    void authorTapped();
    // The pager's tap at a point in the page's view coordinates.
    void pagerTapped(platform::Point pointInView);

    // --- views ---
    std::shared_ptr<BookDetailHeaderView> headerView;
    std::shared_ptr<platform::ui::ScrollView> menuScrollView;
    std::shared_ptr<platform::ui::View> footerView;
    std::shared_ptr<ComicPartsView> partsView;
    std::shared_ptr<platform::ui::Button> collectButton;

    std::weak_ptr<RoundCornerImageView> coverImageView;
    std::weak_ptr<platform::ui::View> starView;
    std::weak_ptr<platform::ui::Label> subjectLabel, subjectNameLabel, authorLabel, authorNameLabel;
    std::weak_ptr<platform::ui::Label> selectionTitleLabel, comicBriefLabel;
    std::weak_ptr<platform::ui::Button> briefButton;
    std::weak_ptr<platform::ui::View> BottomOfHeaderView;
    std::weak_ptr<platform::ui::Label> rankingLabel, readerNumLabel, updateTimeLabel;
    std::weak_ptr<platform::ui::Label> rankingDeclareLabel, readerNumDeclareLabel, updateTimeDeclareLabel;
    std::weak_ptr<platform::ui::Button> downloadComicButton, readComicButton, postComicButton, tucaoButton;
    std::weak_ptr<platform::ui::Button> shareButton, feedbackButton;

private:
    void buildHeader();
    void applyScreenLayout();
    void fillHeader();
    void drawStars();
    void placeBriefAndStrip(double briefHeight);
    double briefAnchorBottom() const;
    void setBusy(const std::shared_ptr<platform::ui::Button>& button);
    void restore(const std::shared_ptr<platform::ui::Button>& button, const platform::Color& background);
    void showMessage(const std::string& text);
    void setBarsAlpha(double alpha);
    void attachCallbacks();
    void loadComic();
    std::shared_ptr<ComicDetailHomeVC> self();

    std::string bigBookId_;
    std::shared_ptr<BigBook> bigBookInfo_;
    bool collected_ = false;
    bool read_ = false;
    bool showWholeBrief_ = false;
    double headerViewHeight_ = 0;
    double currentSubScrollViewOffsetY_ = 0;
    std::shared_ptr<platform::ui::ActivityIndicatorView> downloadIndicator_, readIndicator_;
    std::array<std::string, 5> shownStars_;
};

// Registers the catalogue's screens (the comic detail page) with the screen registry. Called once
// by the program entry at start.
void registerCatalogueScreens();
