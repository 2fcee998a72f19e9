#pragma once
// A strip of equal tabs: one centred label per title, optional separators between the tabs and an
// optional mark under the selected tab. A tap moves the mark under the tapped tab (0.2 s) and tells
// the delegate the tab's index; the labels look the same whichever tab is selected.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

namespace platform::ui {
class GestureRecognizer;
class Label;
}  // namespace platform::ui

class DownloadTabView;

class DownloadTabViewDelegate {
public:
    virtual ~DownloadTabViewDelegate() = default;
    virtual void downloadTabViewDidSelectIndex(DownloadTabView& tabView, int index) = 0;
};

class DownloadTabView : public platform::ui::View {
public:
    static constexpr double kIndicatorDuration = 0.2;

    // Builds nothing but the view itself when `titles` is empty.
    static std::shared_ptr<DownloadTabView> initWithFrame(const platform::Rect& frame, const std::vector<std::string>& titles,
                                                          const std::optional<platform::Color>& textColor,
                                                          const std::optional<platform::Font>& font,
                                                          const platform::Image& bgImg, const platform::Image& separatorImg,
                                                          const platform::Image& bottomIndicateImg);

    explicit DownloadTabView(const platform::Rect& frame);
    ~DownloadTabView() override;

    // Label i takes title i, only when there are exactly as many titles as labels.
    void updateTitles(const std::vector<std::string>& titles);

    void setDelegate(std::weak_ptr<DownloadTabViewDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::vector<std::shared_ptr<platform::ui::Label>>& lbls() const { return lbls_; }
    double itemWidth() const { return itemWidth_; }
    const std::shared_ptr<platform::ui::View>& bottomIndicateView() const { return bottomIndicateView_; }
    const std::vector<std::shared_ptr<platform::ui::View>>& separators() const { return separators_; }

    std::string className() const override { return "DownloadTabView"; }

private:
    void build(const std::vector<std::string>& titles, const std::optional<platform::Color>& textColor,
               const std::optional<platform::Font>& font, const platform::Image& bgImg,
               const platform::Image& separatorImg, const platform::Image& bottomIndicateImg);
    void onTap(platform::ui::GestureRecognizer& recognizer);
    // Highlights the label of the selected tab, the one the mark is under, and no other.
    void markSelected(int index);

    std::vector<std::shared_ptr<platform::ui::Label>> lbls_;
    std::vector<std::shared_ptr<platform::ui::View>> separators_;
    double itemWidth_ = 0;
    std::shared_ptr<platform::ui::View> bottomIndicateView_;
    std::weak_ptr<DownloadTabViewDelegate> delegate_;
};
