/*
 * Lays out a strip of equal tabs and turns a tap into a tab index. The factory makes the view and
 * then builds its labels, separators, mark and tap recogniser in one pass, all placed from the
 * same tab width. A tap is divided by that width to find the tab; the label states and the mark
 * follow, and then the delegate is told. The delegate is held weakly, so its owner must keep it
 * alive.
 */
#include "library/screens/DownloadTabView.h"

#include <cmath>

#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace ui = platform::ui;

DownloadTabView::DownloadTabView(const platform::Rect& frame) : ui::View(frame) {}

DownloadTabView::~DownloadTabView() = default;

std::shared_ptr<DownloadTabView> DownloadTabView::initWithFrame(const platform::Rect& frame, const std::vector<std::string>& titles,
                                                                const std::optional<platform::Color>& textColor,
                                                                const std::optional<platform::Font>& font,
                                                                const platform::Image& bgImg,
                                                                const platform::Image& separatorImg,
                                                                const platform::Image& bottomIndicateImg) {
    auto view = ui::make<DownloadTabView>(frame);
    // Building is a separate step after construction because it calls shared_from_this, which
    // needs a shared_ptr that already owns the view.
    view->build(titles, textColor, font, bgImg, separatorImg, bottomIndicateImg);
    return view;
}

void DownloadTabView::build(const std::vector<std::string>& titles, const std::optional<platform::Color>& textColor,
                            const std::optional<platform::Font>& font, const platform::Image& bgImg,
                            const platform::Image& separatorImg, const platform::Image& bottomIndicateImg) {
    // Without titles there is no tab width to compute and no recogniser is added, so the strip
    // stays blank and ignores taps.
    if (titles.empty()) return;
    const double width = frame().size.width;
    const double height = frame().size.height;
    // A strip 320 wide with 4 titles gives tabs 80 wide, and label 2 starts at 160.
    itemWidth_ = width / static_cast<double>(titles.size());
    for (std::size_t i = 0; i < titles.size(); ++i) {
        auto label = ui::make<ui::Label>(ui::Rect{static_cast<double>(i) * itemWidth_, 0, itemWidth_, height});
        label->setBackgroundColor(platform::Color::clear());
        if (textColor) label->setTextColor(*textColor);
        if (font) label->setFont(*font);
        label->setTextAlignment(ui::TextAlignment::Center);
        label->setText(titles[i]);
        addSubview(label);
        lbls_.push_back(label);
    }
    if (!bgImg.isNull()) layer().setContents(bgImg);
    // Separators stand only between tabs, so n titles give n - 1 of them. Each is centred on the
    // border: with tabs 80 wide and an image 2 wide, the first starts at 79.
    if (!separatorImg.isNull() && titles.size() >= 2) {
        const double separatorWidth = separatorImg.size().width;
        for (std::size_t i = 1; i < titles.size(); ++i) {
            auto separator = ui::make<ui::View>(
                ui::Rect{static_cast<double>(i) * itemWidth_ - separatorWidth / 2, 0, separatorWidth, height});
            separator->layer().setContents(separatorImg);
            addSubview(separator);
            separators_.push_back(separator);
        }
    }
    // The first tab starts as the selected one, which matches the mark's starting place at the
    // left edge.
    markSelected(0);
    if (!bottomIndicateImg.isNull()) {
        const double indicatorHeight = bottomIndicateImg.size().height;
        bottomIndicateView_ = ui::make<ui::View>(ui::Rect{0, height - indicatorHeight, itemWidth_, indicatorHeight});
        bottomIndicateView_->setCenter({itemWidth_ / 2, bottomIndicateView_->center().y});
        bottomIndicateView_->layer().setContents(bottomIndicateImg);
        addSubview(bottomIndicateView_);
    }
    // The strip owns the recogniser, which calls back into the strip: hold the strip weakly.
    std::weak_ptr<DownloadTabView> weak = std::static_pointer_cast<DownloadTabView>(shared_from_this());
    addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& recognizer) {
        if (auto self = weak.lock()) self->onTap(recognizer);
    }));
}

void DownloadTabView::updateTitles(const std::vector<std::string>& titles) {
    // The number of tabs is fixed once built: a list of another length leaves each label as it
    // was, with no partial update.
    if (titles.size() != lbls_.size()) return;
    for (std::size_t i = 0; i < titles.size(); ++i) lbls_[i]->setText(titles[i]);
}

void DownloadTabView::markSelected(int index) {
    // The labels keep their colour (no highlighted colour is set); the state tells which tab the
    // mark is under.
    for (std::size_t i = 0; i < lbls_.size(); ++i) lbls_[i]->setHighlighted(static_cast<int>(i) == index);
}

void DownloadTabView::onTap(ui::GestureRecognizer& recognizer) {
    // Only a finished tap counts, and the width check keeps the division below from running on a
    // strip of zero width.
    if (recognizer.state() != ui::GestureRecognizer::State::Ended || itemWidth_ <= 0) return;
    // With tabs 80 wide, a tap at x = 200 gives 2.5, so index 2; the mark's centre then becomes 40
    // + 160 = 200.
    const int index = static_cast<int>(std::floor(recognizer.locationInView(this).x / itemWidth_));
    markSelected(index);
    if (bottomIndicateView_) {
        // The animation block holds the mark itself and not the strip, so it needs nothing from
        // the strip when it runs.
        auto indicator = bottomIndicateView_;
        const double centreX = itemWidth_ / 2 + itemWidth_ * index;
        ui::View::animateWithDuration(kIndicatorDuration, [indicator, centreX] {
            indicator->setCenter({centreX, indicator->center().y});
        });
    }
    // Tapping the tab that is already selected is reported too, since the index is not compared
    // with the former one.
    if (auto delegate = delegate_.lock()) delegate->downloadTabViewDidSelectIndex(*this, index);
}
