#pragma once
// The home page of one community user: the user card with a two-tab strip above two side-by-side
// lists swiped between, the comics on the user's server-side shelf ("收藏漫画") and the topics the
// user published ("发布话题", 20 a page with a pull-up footer). While either list scrolls, the card
// travels with its content until the strip docks under a 64-point bar that fades in with the
// title "<name>的主页"; pulling a list below its top stretches the card. A comic of the user's
// shelf, or the comic of a review topic, can be collected onto the reader's own shelf.
//
// Opened with the topic or reply whose author it shows (the topic wins). Nothing is cached:
// every visit loads both lists. Main thread only; callbacks hold the page weakly.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "community/circle/HotspotsCellDelegate.h"
#include "core/net/PagedAnswers.h"
#include "community/person/PersonSelectViewDelegate.h"
#include "frame/BaseVC.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/TableViewDataSource.h"

class BigBook;
class CircleReplyItem;
class CommunityItem;
class HotViewsFrame;
class PersonCollectModel;
class PersonScrollHeadView;
class PersonSelectView;

namespace platform::ui {
class Button;
class ImageView;
class Label;
class ScrollView;
class TableView;
class View;
}  // namespace platform::ui

class PersonHomePageVC : public BaseVC,
                         public platform::ui::TableViewDataSource,
                         public platform::ui::TableViewDelegate,
                         public PersonSelectViewDelegate,
                         public HotspotsCellDelegate {
public:
    // Geometry of the header, the strip and the bar, in points.
    static constexpr double kHeaderHeight = 256;
    static constexpr double kSelectHeight = 45;
    static constexpr double kListTopInset = 301;
    static constexpr double kBarHeight = 64;
    static constexpr double kDockOffset = -109;
    static constexpr double kFadeStart = 236;
    static constexpr double kFadeLength = 127;
    static constexpr double kBarOnAlpha = 0.98;
    // The back arrow over the user card, and on the light bar once it is on.
    static const platform::Color kBackArrowColor;
    static const platform::Color kDockedBackArrowColor;
    static constexpr double kStretchPoints = 100;
    static constexpr double kStretchShift = 0.2;
    static constexpr double kCollectRowHeight = 108;
    static constexpr long long kTopicPageSize = 20;

    PersonHomePageVC();
    ~PersonHomePageVC() override;

    // Set by the opener before the page is shown.
    std::shared_ptr<CommunityItem> item;
    std::shared_ptr<CircleReplyItem> replyItem;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // The user shown and the name in the title.
    long long userid = 0;
    std::string screenName;

    std::vector<std::shared_ptr<PersonCollectModel>> collectDataArr;
    std::vector<std::shared_ptr<HotViewsFrame>> hotspotsCellFrameItems;
    long long currentPage = 0;
    // Which topic pages reach the topics list.
    PagedAnswers topicPages_;
    double scrollY = 0;
    double scrollX = 0;

    std::shared_ptr<platform::ui::ScrollView> backgroundScrollView;
    std::shared_ptr<platform::ui::TableView> collectTableView, topicTableView;
    std::weak_ptr<platform::ui::TableView> showingTableView;
    std::shared_ptr<platform::ui::View> topView, naviView;
    std::shared_ptr<PersonScrollHeadView> topScrollView;
    std::shared_ptr<PersonSelectView> selectView;
    std::shared_ptr<platform::ui::Button> backBtn;
    std::shared_ptr<platform::ui::Label> titleLabel;
    std::shared_ptr<platform::ui::ImageView> collectNoDataImgView, topicNoDataImgView;

    // Collecting a comic of the user's shelf onto the reader's own; true when the comic is on the
    // reader's shelf afterwards (already there, or collected now).
    bool tapToCollectComic(const std::shared_ptr<PersonCollectModel>& model);
    // The shelf-add step shared with the topics tab: true when the comic is stored as collected.
    [[nodiscard]] bool addComicBookCollectionWithBigBookInfo(const BigBook& book);

    // The topics tab.
    void setupTopicView();
    void hotViewServiceWithType(int type);
    void dealWithData(const std::vector<std::shared_ptr<CommunityItem>>& result, int type);

    // Scroll, table and cell answers.
    void scrollViewDidScroll(platform::ui::ScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(platform::ui::ScrollView& scrollView) override;
    int numberOfSectionsInTableView(platform::ui::TableView& tableView) override;
    int tableViewNumberOfRowsInSection(platform::ui::TableView& tableView, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(platform::ui::TableView& tableView,
                                                                                platform::ui::IndexPath indexPath) override;
    double tableViewHeightForRowAtIndexPath(platform::ui::TableView& tableView, platform::ui::IndexPath indexPath) override;
    double tableViewHeightForHeaderInSection(platform::ui::TableView& tableView, int section) override;
    std::shared_ptr<platform::ui::View> tableViewViewForHeaderInSection(platform::ui::TableView& tableView, int section) override;
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& tableView, platform::ui::IndexPath indexPath) override;

    void hotspotsCellCollectComic(HotspotsCell&, const std::shared_ptr<CommunityItem>& topic) override;
    void hotspotsCellPraiseHotView(HotspotsCell&, const std::shared_ptr<CommunityItem>& topic) override;
    void hotspotsCellReplyHotView(HotspotsCell&, const std::shared_ptr<CommunityItem>& topic) override;
    void hotspotsCellDetailView(HotspotsCell&, const std::shared_ptr<CommunityItem>& topic) override;
    void hotspotsCellSkipToPesonViewWithItem(HotspotsCell&, const std::shared_ptr<CommunityItem>& topic) override;

    // Opens the topic: a picture post through the picture-post route, any other through the topic
    // detail page.
    void openTopic(const std::shared_ptr<CommunityItem>& topic);

    std::string className() const { return "PersonHomePageVC"; }

private:
    void chooseUser();
    void setupViews();
    void setUpNavigtionBar();
    void setNoDataView();
    void loadCollectDataInfo();
    void listScrolled(platform::ui::TableView& list);
    void keepOtherListInStep(platform::ui::TableView* other);
    void placeHeader(double y);
    double otherListOffset() const;
    std::shared_ptr<platform::ui::TableViewCell> topicCell(platform::ui::TableView& tableView, platform::ui::IndexPath indexPath);
    void reloadTopic(const std::shared_ptr<CommunityItem>& topic);
    long long sectionOfTopic(const CommunityItem& topic) const;
    void observeTopicChanges();
    void topicPraised(const std::string& itemId, bool liked);
    void topicReplied(const std::string& itemId);
    void showHUD(const std::string& text, double duration);
    void pushScreen(std::shared_ptr<platform::ui::ViewController> screen);

    std::vector<std::unique_ptr<platform::NotificationCenter::Token>> observers_;
    // Set while one list's offset is being matched to the other's: that list's own scroll report
    // then moves nothing, so the list the reader drags keeps its offset.
    bool matchingOffsets_ = false;
};
