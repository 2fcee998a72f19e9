/*
 * Draws a strip of equally wide tabs with a sliding marker and keeps its colours and icons in step
 * with the selection. A tap enters at tapAtX, which also calls the owner's block; a swipe of the
 * owner's pager enters at updateNavigationLineView, which doesn't. Both end by telling the
 * delegate which of the first two tabs is selected. Labels and icons carry their tab index as tag,
 * and the selection is matched against it.
 */
#include "community/person/PersonSelectView.h"

#include <cmath>

#include "platform/sdk/AnalyticsSDK.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace ui = platform::ui;

namespace {
const platform::Color kGrey{0.2, 0.2, 0.2, 1};
const platform::Color kRed = platform::Color::rgb(255, 0, 0);
const std::string kNoImage;

// Returns a reference, so the fallback has to be a string that outlives the call.
const std::string& at(const std::vector<std::string>& names, long long index) {
    return index >= 0 && index < static_cast<long long>(names.size()) ? names[static_cast<std::size_t>(index)] : kNoImage;
}
}  // namespace

PersonSelectView::PersonSelectView(const ui::Rect& frame) : ui::View(frame) {}

std::shared_ptr<PersonSelectView> PersonSelectView::create(const ui::Rect& frame, const std::vector<std::string>& titles,
                                                           const std::vector<std::string>& norImages,
                                                           const std::vector<std::string>& selImages) {
    auto strip = std::make_shared<PersonSelectView>(frame);
    strip->topNorImageArr = norImages;
    strip->topSelImageArr = selImages;
    strip->build(titles);
    // The strip owns the recognizer and its handler, so the handler holds the strip weakly.
    std::weak_ptr<PersonSelectView> weakStrip = strip;
    strip->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weakStrip](ui::GestureRecognizer& g) {
        auto self = weakStrip.lock();
        if (!self || g.state() != ui::GestureRecognizer::State::Ended) return;
        self->tapAtX(g.locationInView(self.get()).x);
    }));
    strip->updateSelectStataIndex(0);
    return strip;
}

void PersonSelectView::build(const std::vector<std::string>& titles) {
    setBackgroundColor(platform::Color::white());
    const double w = bounds().size.width;
    const double h = bounds().size.height;
    const auto n = titles.size();
    // Two titles on 375 points give 187.5 each. Without titles the width is 0, which tapAtX takes
    // as nothing to hit.
    itemWidth = n ? w / static_cast<double>(n) : 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double x = static_cast<double>(i) * itemWidth;
        auto label = ui::make<ui::Label>(ui::Rect{x, 5, itemWidth, h});
        label->setBackgroundColor(platform::Color::clear());
        label->setTextColor(kGrey);
        label->setFont(platform::Font::systemFontOfSize(17));
        label->setTextAlignment(ui::TextAlignment::Center);
        label->setText(titles[i]);
        label->setTag(static_cast<long>(i));
        addSubview(label);
        lbls.push_back(label);
        // Centres the 30-point icon in its tab: for tab 1 at 187.5 points each, x = 187.5 + 93.75
        // − 15 = 266.25.
        auto icon = ui::make<ui::ImageView>(ui::Rect{x + itemWidth / 2 - 15, 5, 30, 10});
        icon->setBackgroundColor(platform::Color::clear());
        icon->setImage(platform::Image::named(at(topNorImageArr, static_cast<long long>(i))));
        icon->setTag(static_cast<long>(i));
        addSubview(icon);
        imagesArr.push_back(icon);
        topImageView = icon;
    }
    const platform::Image line = platform::Image::named("navigationLine");
    const double s = line.size().width;
    // Starts at 1 because separators stand only between tabs; a single tab gets none.
    for (std::size_t i = 1; i < n; ++i) {
        auto separator = ui::make<ui::View>(ui::Rect{static_cast<double>(i) * itemWidth - s / 2, 5, 2, h - 10});
        separator->layer().setContents(line);
        addSubview(separator);
        separators.push_back(separator);
    }
    bottomIndicateView = ui::make<ui::View>(ui::Rect{0, h - kMarkerHeight, itemWidth, kMarkerHeight});
    bottomIndicateView->setBackgroundColor(platform::Color::clear());
    bottomIndicateView->layer().setContents(platform::Image::named("v3_circle_neko"));
    addSubview(bottomIndicateView);
}

void PersonSelectView::moveMarkerTo(long long index) {
    if (!bottomIndicateView) return;
    auto marker = bottomIndicateView;
    // The middle of the tab: index 1 at 187.5 points per tab gives 281.25. Only x changes, so the
    // marker stays at the bottom edge.
    const double centreX = itemWidth * (static_cast<double>(index) + 0.5);
    ui::View::animateWithDuration(kMarkerDuration, [marker, centreX] {
        auto c = marker->center();
        marker->setCenter({centreX, c.y});
    });
}

void PersonSelectView::tapAtX(double x) {
    if (itemWidth <= 0) return;
    // A tap at x = 200 with tabs of 187.5 points gives 1.
    const auto index = static_cast<long long>(std::floor(x / itemWidth));
    moveMarkerTo(index);
    // Without a block only the marker moves; colours, icons and delegate are left alone.
    if (!block) return;
    block(index);
    updateSelectStataIndex(index);
    lineToIndex(index);
}

// Leaves block uncalled: the block scrolls the pager, and the pager's reports lead here, so
// calling it would feed the scroll back into itself.
void PersonSelectView::updateNavigationLineView(long long index) {
    moveMarkerTo(index);
    updateSelectStataIndex(index);
    lineToIndex(index);
}

void PersonSelectView::updateSelectStataIndex(long long index) {
    // Sent on each call, including the initial one from create; any index other than 1 is logged
    // as the first tab.
    platform::AnalyticsSDK::event("circle_related", index == 1 ? "点击圈圈" : "点击热点");
    for (auto& label : lbls) label->setTextColor(label->tag() == index ? kRed : kGrey);
    for (auto& icon : imagesArr) {
        icon->setImage(platform::Image::named(icon->tag() == index ? at(topSelImageArr, index) : at(topNorImageArr, icon->tag())));
    }
}

void PersonSelectView::lineToIndex(long long index) {
    // The delegate's answer is a bool, so an index beyond the first two tabs has no value to send.
    if (index != 0 && index != 1) return;
    if (auto d = delegate.lock()) d->selectViewDidChangeSelectedView(*this, index == 1);
}
