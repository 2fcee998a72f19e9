/*
 * Dims the screen and lists a comic's source stations in a white panel, with a mark on the current
 * one. The owner makes the view with create, fills it through
 * createSourceStationViewWithSourceStationArr and sets the delegate, which must be in place before
 * a row is tapped. A row tap reports its index to the delegate and then closes the view; the
 * recognizer on the background closes it without reporting anything.
 */
#include "catalogue/SourceStationView.h"

#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

#include "core/util/UIControlBlock.h"
#include "core/util/ValuePath.h"
#include "platform/device/Screen.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace ui = platform::ui;

// The recognizer is added here and not in the constructor because its handler needs a weak pointer
// to the view, which exists only once a shared_ptr owns it.
std::shared_ptr<SourceStationView> SourceStationView::create() {
    auto view = ui::make<SourceStationView>();
    const auto screen = platform::Screen::bounds();
    view->setFrame({0, 0, screen.width, screen.height});
    std::weak_ptr<SourceStationView> weak = view;
    view->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock()) self->removeFromSuperview();
    }));
    return view;
}

SourceStationView::SourceStationView() {
    setBackgroundColor(platform::Color::rgb(0, 0, 0, 0.4));
    const auto screen = platform::Screen::bounds();
    // The height of 35 is room for the title alone; the panel is resized once the stations are
    // known.
    panel_ = ui::make<ui::View>(ui::Rect{15, 100, screen.width - 30, 35});
    panel_->setBackgroundColor(platform::Color::white());
    panel_->layer().setCornerRadius(10);
    panel_->setClipsToBounds(true);
    addSubview(panel_);
    contentView = panel_;
    auto title = ui::make<ui::Label>(ui::Rect{15, 8, screen.width - 60, 20});
    title->setText("选择资源站");
    title->setFont(platform::Font::systemFontOfSize(14));
    panel_->addSubview(title);
}

std::string SourceStationView::displayName(const std::string& sourceName) {
    static const std::string from = "lumbrel";
    static const std::string to = "Pellivar";
    // The search runs on a lowercase copy, which makes it ignore case. The copy is changed byte by
    // byte and keeps its length, so positions found in it also hold in sourceName, from which the
    // kept parts are taken in their own case.
    std::string lower = sourceName;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::string result;
    std::size_t start = 0;
    for (std::size_t found = lower.find(from); found != std::string::npos; found = lower.find(from, start)) {
        // With one letter before and one after the searched name, found is 1: that letter and the
        // replacement are appended, start moves to 1 + 7 = 8, and the last letter is added after
        // the loop.
        result += sourceName.substr(start, found - start) + to;
        start = found + from.size();
    }
    result += sourceName.substr(start);
    return result;
}

// Call it once per view: rows are added to the panel and earlier ones aren't removed. A value that
// isn't an array counts as no stations and leaves just the title.
void SourceStationView::createSourceStationViewWithSourceStationArr(const platform::Value& sourceStationArr,
                                                                    long long currentIndex) {
    const long long count = sourceStationArr.is_array() ? static_cast<long long>(sourceStationArr.size()) : 0;
    // The panel stands in the middle of the screen, or from the top when it is taller than that.
    const double height = 65.0 * static_cast<double>(count) + 35;
    const double screenHeight = platform::Screen::bounds().height;
    // On a screen 667 high, 3 stations give a height of 65 * 3 + 35 = 230 and a top of 218.5; 10
    // stations give 685, whose centred top would be -9, so 20 is used.
    panel_->setFrame({panel_->x(), std::max(20.0, (screenHeight - height) / 2), panel_->width(), height});
    const double w = platform::Screen::bounds().width - 30;
    const platform::Color text = platform::Color::rgb(53, 53, 53);
    for (long long i = 0; i < count; ++i) {
        const platform::Value& station = sourceStationArr[static_cast<std::size_t>(i)];
        auto row = ui::make<ui::Button>(ui::Rect{0, 35 + 65.0 * static_cast<double>(i), w, 65});
        row->setTag(static_cast<long>(i));
        std::weak_ptr<SourceStationView> weak = std::static_pointer_cast<SourceStationView>(shared_from_this());
        // The index is captured by value, since the handler runs long after the loop has ended; it
        // is the station's position in the array passed in.
        handleControlEvent(*row, ui::ControlEvent::TouchUpInside, [weak, i](ui::Control&) {
            if (auto self = weak.lock()) self->rowTapped(i);
        });
        auto line = ui::make<ui::View>(ui::Rect{0, 0, w, 1});
        line->setBackgroundColor(platform::Color::rgb(230, 230, 230));
        row->addSubview(line);
        auto check = ui::make<ui::ImageView>(ui::Rect{15, 16, 17, 17});
        check->setContentMode(ui::ContentMode::ScaleAspectFit);
        // A currentIndex outside the list, such as -1, leaves every row unmarked.
        check->setImage(platform::Image::named(i == currentIndex ? "comicDetail_select_hl" : "comicDetail_select_nor"));
        check->setTag(1);
        row->addSubview(check);
        // The left edge is 15 + 17 + 10 = 42, the same as that of the update line below it.
        auto name = ui::make<ui::Label>(ui::Rect{check->right() + 10, 12, 150, 20});
        name->setTextAlignment(ui::TextAlignment::Left);
        name->setFont(platform::Font::systemFontOfSize(14));
        name->setTextColor(text);
        name->setText(displayName(strValue(station, "source_name", "")));
        name->setTag(2);
        row->addSubview(name);
        auto update = ui::make<ui::Label>(ui::Rect{42, 33, 250, 20});
        update->setTextAlignment(ui::TextAlignment::Left);
        update->setFont(platform::Font::systemFontOfSize(12));
        update->setTextColor(text);
        update->setText("最近更新：" + strValue(station, "updatemessage", ""));
        update->setTag(3);
        row->addSubview(update);
        // Ends at w - 15, mirroring the margin of 15 left of the check mark.
        auto date = ui::make<ui::Label>(ui::Rect{w - 115, 12, 100, 20});
        date->setTextAlignment(ui::TextAlignment::Right);
        date->setFont(platform::Font::systemFontOfSize(10));
        date->setTextColor(platform::Color::rgb(150, 150, 150));
        date->setText(strValue(station, "updatedate", ""));
        date->setTag(4);
        row->addSubview(date);
        panel_->addSubview(row);
    }
}

void SourceStationView::rowTapped(long long index) {
    // The delegate or the removal may release the last outside reference to this view; holding one
    // here keeps it alive until the method returns.
    auto keepAlive = shared_from_this();
    // The index is reported even when that station is already the current one, so telling the two
    // cases apart is up to the delegate.
    if (auto d = delegate.lock()) d->SourceStationView_changeToIndex(*this, index);
    removeFromSuperview();
}
