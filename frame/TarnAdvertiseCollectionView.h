#pragma once
// The banner carousel: a list of advertisements shown one screen wide at a time, paging without
// end in both directions (100 sections each holding the whole list; the visible banner is kept in
// section 50), advancing by itself every 5 s, with an optional strip of the banner's title and a
// page indicator. Taps go to the delegate. Main thread.
#include <memory>
#include <vector>

#include "core/net/AdvertiseItem.h"
#include "platform/runtime/MainLoop.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"

class TarnAdvertiseCollectionView;

class TarnAdvertiseCollectionViewDelegate {
public:
    virtual ~TarnAdvertiseCollectionViewDelegate() = default;
    // A tap on a banner; the default does nothing.
    virtual void advertiseCollectionView(TarnAdvertiseCollectionView& view, const std::shared_ptr<AdvertiseItem>& didSelectedItem) {
        (void)view;
        (void)didSelectedItem;
    }
};

class TarnAdvertiseCollectionView : public platform::ui::View,
                                    public platform::ui::CollectionViewDataSource,
                                    public platform::ui::CollectionViewDelegateFlowLayout {
public:
    static constexpr int kSections = 100;
    static constexpr int kMiddleSection = 50;
    static constexpr double kInterval = 5.0;
    static constexpr double kTitleStripHeight = 30;
    static constexpr const char* kCellIdentifier = "TarnAdvertiseCell";

    // Build the carousel and its views (use these, not the constructor): at a frame given in code,
    // or at the frame an interface description lays it out with. Both build the same views.
    static std::shared_ptr<TarnAdvertiseCollectionView> initWithFrame(const platform::Rect& frame);
    static std::shared_ptr<TarnAdvertiseCollectionView> initWithCoder(const platform::Rect& describedFrame);
    explicit TarnAdvertiseCollectionView(const platform::Rect& frame);
    ~TarnAdvertiseCollectionView() override;

    bool isHiddenTitleView() const { return hiddenTitleView_; }
    // Applied by the next load.
    void setHiddenTitleView(bool hidden) { hiddenTitleView_ = hidden; }
    void setAdvertiseDelegate(std::weak_ptr<TarnAdvertiseCollectionViewDelegate> d) { advertiseDelegate_ = std::move(d); }

    // Shows a new list with the cell size; an empty list keeps the banners on show, with the timer
    // stopped.
    void loadFocusImageWithData(const std::vector<std::shared_ptr<AdvertiseItem>>& data, platform::Size itemSize);
    void addTimer();
    void removeTimer();
    bool isTimerRunning() const { return timer_ != nullptr; }
    // One paging step: YES to the first banner, NO to the next one.
    void unlimitedScrollFirstLoad(bool first);

    // The carousel's height also sets the pager's.
    void setFrame(const platform::Rect& frame) override;
    void setConstraintHeight(double height);

    const std::vector<std::shared_ptr<AdvertiseItem>>& innerData() const { return innerData_; }
    const std::shared_ptr<platform::ui::CollectionView>& collectionView() const { return collectionView_; }
    const std::shared_ptr<platform::ui::View>& titleBgView() const { return titleBgView_; }
    const std::shared_ptr<platform::ui::Label>& slideTitleLabel() const { return slideTitleLabel_; }
    const std::shared_ptr<platform::ui::PageControl>& pageControl() const { return pageControl_; }
    // The banner index and section on show (the banner whose cell holds the pager's centre).
    platform::ui::IndexPath currentIndexPath();

    // --- collection view ---
    int numberOfSectionsInCollectionView(platform::ui::CollectionView&) override;
    int collectionViewNumberOfItemsInSection(platform::ui::CollectionView&, int section) override;
    std::shared_ptr<platform::ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(platform::ui::CollectionView&,
                                                                                           platform::ui::IndexPath) override;
    void collectionViewDidSelectItemAtIndexPath(platform::ui::CollectionView&, platform::ui::IndexPath) override;
    void scrollViewWillBeginDragging(platform::ui::ScrollView&) override;
    void scrollViewDidEndDragging(platform::ui::ScrollView&, bool willDecelerate) override;
    std::string className() const override { return "TarnAdvertiseCollectionView"; }

private:
    void build();
    void layoutTitleStrip();

    bool hiddenTitleView_ = true;
    std::weak_ptr<TarnAdvertiseCollectionViewDelegate> advertiseDelegate_;
    std::shared_ptr<platform::Timer> timer_;
    std::vector<std::shared_ptr<AdvertiseItem>> innerData_;
    std::shared_ptr<platform::ui::CollectionViewFlowLayout> layout_;
    std::shared_ptr<platform::ui::CollectionView> collectionView_;
    std::shared_ptr<platform::ui::View> titleBgView_;
    std::shared_ptr<platform::ui::Label> slideTitleLabel_;
    std::shared_ptr<platform::ui::PageControl> pageControl_;
};
