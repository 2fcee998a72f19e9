#pragma once
// A strip of equal-width tabs (title with a small icon above it), separators between them and a
// marker under the selected tab that slides over 0.2 s. A tap names the tab under it; the owner
// hears of it through `block` (before the strip updates itself) and, for tabs 0 and 1, through the
// delegate. Every selection sends the analytics event "circle_related". Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "community/person/PersonSelectViewDelegate.h"
#include "platform/ui/View.h"

namespace platform::ui {
class ImageView;
class Label;
}  // namespace platform::ui

class PersonSelectView : public platform::ui::View {
public:
    static constexpr double kMarkerHeight = 8;
    static constexpr double kMarkerDuration = 0.2;

    // Builds the strip and selects tab 0; the three lists index the tabs alike.
    static std::shared_ptr<PersonSelectView> create(const platform::ui::Rect& frame, const std::vector<std::string>& titles,
                                                    const std::vector<std::string>& norImages,
                                                    const std::vector<std::string>& selImages);
    explicit PersonSelectView(const platform::ui::Rect& frame);

    // A tap at x in the strip: the marker moves to the tab under it; only with a `block` is the
    // tab also selected (block first, then the colours and the delegate).
    void tapAtX(double x);
    // Moves the marker and selects the tab without calling `block`.
    void updateNavigationLineView(long long index);
    void updateSelectStataIndex(long long index);
    void lineToIndex(long long index);

    std::function<void(long long)> block;
    std::weak_ptr<PersonSelectViewDelegate> delegate;
    double itemWidth = 0;
    std::vector<std::shared_ptr<platform::ui::Label>> lbls;
    std::vector<std::shared_ptr<platform::ui::ImageView>> imagesArr;
    std::vector<std::shared_ptr<platform::ui::View>> separators;
    std::vector<std::string> topNorImageArr, topSelImageArr;
    std::shared_ptr<platform::ui::ImageView> topImageView;
    std::shared_ptr<platform::ui::View> bottomIndicateView;

    std::string className() const override { return "PersonSelectView"; }

private:
    void build(const std::vector<std::string>& titles);
    void moveMarkerTo(long long index);
};
