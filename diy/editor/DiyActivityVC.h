#pragma once
// The picture editor screen: the picture between the navigation bar and a 50-point bar of three tool
// buttons (filters, stickers, painting). A tool opens its full-screen panel over the navigation
// view with the current picture; the picture the panel hands back becomes the current one, so the
// tools build on each other. "下一步" either takes a picture post on to the upload page (the picture
// as it is) or, for a page shared from the reader, stamps the watermark into the picture's
// bottom-right corner, hands it to the delegate and returns to the reader. The exit button returns
// to the item's screen without a result. Main loop only.
#include <functional>
#include <memory>

#include "diy/editor/DiyActivityItem.h"
#include "diy/editor/DiyActivityVCDelegate.h"
#include "diy/editor/PanelPictureFit.h"
#include "diy/editor/DiyScreenChrome.h"

namespace platform::ui {
class Button;
class ImageView;
class View;
}  // namespace platform::ui

class DiyActivityVC : public DiyChromeVC {
public:
    // The margin of the watermark from the picture's right and bottom edges.
    static constexpr platform::Point kWaterMarkMargin{10, 10};
    // The mark stamped into shared pages.
    static platform::Image waterMarkImage();

    // Set before the view loads.
    void setItem(DiyActivityItem item) { item_ = std::move(item); }
    const DiyActivityItem& item() const { return item_; }
    void setDelegate(std::weak_ptr<DiyActivityVCDelegate> delegate) { delegate_ = std::move(delegate); }

    // The picture shown now (the item's picture as changed by the panels).
    platform::Image currentImage() const;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // The tools: each opens its panel over the navigation view.
    void openFilterPanel();
    void openStampPanel();
    void openPaintingPanel();
    void nextStep();
    void exit();

    std::shared_ptr<platform::ui::ImageView> iconImageView() const { return iconImageView_.lock(); }
    const PanelPictureConstraints& pictureConstraints() const { return pictureConstraints_; }
    std::shared_ptr<platform::ui::Button> filterButton() const { return filterButton_.lock(); }
    std::shared_ptr<platform::ui::Button> stampButton() const { return stampButton_.lock(); }
    std::shared_ptr<platform::ui::Button> paintButton() const { return paintButton_.lock(); }
    std::shared_ptr<platform::ui::Button> exitButton() const { return exitButton_; }
    // The tool panel on show, if any.
    std::shared_ptr<platform::ui::View> openPanelView() const;
    std::shared_ptr<platform::ui::Button> nextButton() const { return nextButton_; }

private:
    void initViews();
    std::shared_ptr<platform::ui::Button> toolButton(platform::ui::View& bar, int index, const platform::Image& normal,
                                                     const platform::Image& highlighted);
    // Puts the panel over the navigation view; its result replaces the current picture.
    void showPanel(const std::shared_ptr<platform::ui::View>& panel);
    template <class Panel>
    void openPanel(void (Panel::*setResultBlock)(std::function<void(const platform::Image&)>));
    std::function<void(const platform::Image&)> resultBlock();

    DiyActivityItem item_;
    std::weak_ptr<DiyActivityVCDelegate> delegate_;
    std::weak_ptr<platform::ui::ImageView> iconImageView_;
    std::weak_ptr<platform::ui::Button> filterButton_, stampButton_, paintButton_;
    std::shared_ptr<platform::ui::Button> exitButton_, nextButton_;
    PanelPictureConstraints pictureConstraints_;
    std::weak_ptr<platform::ui::View> panel_;
};
