#pragma once
// The book-city tab: a horizontal pager of three pages (recommendations, rankings, book lists) under
// a title strip in the navigation bar. Page 0 is built with the view; pages 1 and 2 the first time
// the pager comes to rest on them. Only the page on screen keeps its banner carousel advancing. The
// tab routes what its pages hand up: banners to the advertisement jump router, rankings to the comic
// list screen.
#include <memory>

#include "frame/TabScreens.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/ViewController.h"

class BookCityNavgationV;
class BookCityRecommendV;
class BookListVC;
class LargeTouchView;
class RankingListTableVC;
namespace platform::ui {
class ScrollView;
}

class VBooksCityVC : public platform::ui::ViewController, public platform::ui::ScrollViewDelegate, public TabScreen {
public:
    static constexpr int kPageCount = 3;
    static constexpr const char* kEventId = "adversiment_bookCity";

    ~VBooksCityVC() override;

    std::shared_ptr<platform::ui::ScrollView> myScrollView;
    std::shared_ptr<BookCityNavgationV> navigationV;
    std::shared_ptr<LargeTouchView> navEmbeddedView;
    std::shared_ptr<BookCityRecommendV> recommendV;
    std::shared_ptr<RankingListTableVC> rankingTableVC;
    std::shared_ptr<BookListVC> bookListCollectionVC;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // No bar buttons in the book city.
    void refreshNavigationV() override;
    void setRightNavigationBarItem();
    void setLeftNavigationBarItem();

    // Builds the page of the index when it does not exist yet.
    void turnViewControler(long index);
    // Stops every built carousel, then starts the one of the page at the index (pages 0 and 1).
    void adTureStartOrStop(long index);

    void scrollViewDidEndDecelerating(platform::ui::ScrollView&) override;
    void scrollViewDidEndScrollingAnimation(platform::ui::ScrollView&) override;

private:
    void setupNavigatonView();
    void setupScrollView();
    void setupRecommendView();
    void setupRankingListView();
    void setupSpecialView();
    void pageDidEnd(platform::ui::ScrollView& scrollView);
};
