/*
 * Builds and refreshes a thin status strip drawn over a reading screen. A registered layout
 * creates the view tree once per strip and stores its parts as weak references, then the wake-up
 * step fills in the first content. Each refresh pulls the current chapter and page from the shared
 * reading state, composes one line of text, measures it, and lets that width decide the
 * container's width and the battery's position. Placement is separate from content: the two layout
 * methods only set constraints and a rotation, so either can be called again when the screen turns
 * without touching the text.
 */
#include "reader/views/BookReaderInfoView.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/util/CommonFunctions.h"
#include "core/util/Tool.h"
#include "core/util/UIViewCO.h"
#include "core/util/UIViewConstraint.h"
#include "platform/device/Device.h"
#include "platform/device/Screen.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/Nib.h"
#include "reader/state/CurrentBookReadManager.h"

namespace ui = platform::ui;
using platform::Color;

namespace {

// The refresh measures with the label's own font, so a change of size here carries through to the
// container width and the battery position.
const platform::Font kInfoFont = platform::Font::systemFontOfSize(10);
// Inside the container: the text from x = 5, then 10 points, the battery, 13 points.
constexpr double kTextX = 5;
constexpr double kBatteryGap = 10;
// The level bar inside the battery outline.
constexpr double kLevelX = 2, kLevelY = 2.5, kLevelHeight = 7;
// The bar's full width at level 1, per outline. At level 0.5 the bar is 0.5 × 21 = 10.5 points
// wide; at 0.1, drawn in the low style, it is 0.1 × 25 = 2.5 points.
constexpr double kLevelWidthNormal = 21, kLevelWidthLow = 25;

// A chapter name read as a chapter number: its first and its last character are digits 1 to 9.
bool looksNumbered(const std::string& name) {
    // This guard must come first: front() and back() on an empty string are undefined. The test
    // looks at single bytes, so a name that ends in a Chinese character (a byte above 0x7F in
    // UTF-8) does not count as numbered.
    if (name.empty()) return false;
    auto nonZeroDigit = [](char c) { return c >= '1' && c <= '9'; };
    return nonZeroDigit(name.front()) && nonZeroDigit(name.back());
}

std::string networkText(const std::string& states) {
    if (states == "2G" || states == "3G" || states == "4G") return "蜂窝";
    if (states == "WIFI") return "wifi";
    // Whatever is not listed above, an empty string included, is shown as offline.
    return "离线";
}

// Chooses between the two ways of placing the strip when it is turned; the upright layout does not
// depend on it.
bool olderThanEight() {
    return compareVersionString(platform::Device::systemVersion(), "8.0") == ComparisonResult::Ascending;
}

// A constraint on the view alone: with no second item, the constant is the whole size in points.
std::shared_ptr<ui::LayoutConstraint> sizeConstraint(const std::shared_ptr<ui::View>& view, ui::LayoutAttribute a,
                                                     double constant) {
    return ui::LayoutConstraint::constraintWithItem(view, a, ui::LayoutRelation::Equal, nullptr,
                                                    ui::LayoutAttribute::NotAnAttribute, 1, constant);
}

}  // namespace

void BookReaderInfoView::registerNib() {
    // The strip's creation calls this each time, so an existing registration is kept rather than
    // replaced.
    if (ui::Nib::exists("BookReaderInfoView")) return;
    // The layout: the settings mark at the left; at the right a container (trailing, top and bottom
    // edges, its width set from the text) holding the text, the battery outline and its level bar.
    // The strip's own height constraint says 20 until its owner places it.
    ui::Nib::registerNib("BookReaderInfoView", [] {
        auto strip = std::make_shared<BookReaderInfoView>();
        strip->setFrame({0, 0, platform::Screen::bounds().width, 20});
        strip->setBackgroundColor(Color{0, 0, 0, 0.6});
        strip->addConstraint(sizeConstraint(strip, ui::LayoutAttribute::Height, 20));

        auto readSet = ui::make<ui::ImageView>(ui::Rect{4, 0, 15, 15});
        strip->addSubview(readSet);
        strip->readSet_ = readSet;

        auto container = ui::make(ui::Rect{0, 0, 100, 15});
        // Without this the frame would be turned into constraints of its own, which would conflict
        // with the edge and width constraints below.
        container->setTranslatesAutoresizingMaskIntoConstraints(false);
        strip->addSubview(container);
        for (auto edge : {ui::LayoutAttribute::Top, ui::LayoutAttribute::Bottom, ui::LayoutAttribute::Trailing}) {
            // Only the item order differs between the edges. With a constant of 0 both orders mean
            // the same; with another constant the order would decide its sign.
            bool containerFirst = edge == ui::LayoutAttribute::Top;
            strip->addConstraint(ui::LayoutConstraint::constraintWithItem(
                containerFirst ? container : std::static_pointer_cast<ui::View>(strip), edge, ui::LayoutRelation::Equal,
                containerFirst ? std::static_pointer_cast<ui::View>(strip) : container, edge, 1, 0));
        }
        // A starting width only; the refresh sets it to the measured text plus kTextMargin.
        container->addConstraint(sizeConstraint(container, ui::LayoutAttribute::Width, 100));
        strip->contenView_ = container;

        auto label = ui::make<ui::Label>(ui::Rect{kTextX, 0, 40, 15});
        label->setFont(kInfoFont);
        label->setTextColor(Color::white());
        container->addSubview(label);
        strip->infoLabel_ = label;

        auto battery = ui::make<ui::ImageView>(ui::Rect{55, 1.5, 27, 12});
        container->addSubview(battery);
        strip->batteryImageView_ = battery;

        auto level = ui::make(ui::Rect{55 + kLevelX, 1.5 + kLevelY, 0, kLevelHeight});
        container->addSubview(level);
        strip->batteryLevelView_ = level;

        // Must stay last: it reads the parts through their weak references, and a part not yet
        // assigned would be skipped.
        strip->awakeFromNib();
        return std::static_pointer_cast<ui::View>(strip);
    });
}

std::shared_ptr<BookReaderInfoView> BookReaderInfoView::createWithXib() {
    registerNib();
    return ::createWithXib<BookReaderInfoView>();
}

BookReaderInfoView::BookReaderInfoView() { setTranslatesAutoresizingMaskIntoConstraints(false); }

void BookReaderInfoView::awakeFromNib() {
    setXibImage();
    refreshBookReaderInfoView();
}

void BookReaderInfoView::setXibImage() {
    if (auto image = readSet()) image->setImage(platform::Image::named("read_set_nor"));
}

// For "12", page 3 of 20, "10:30" and "WIFI" the result is "第12章 3/20 10:30 wifi". With a total of
// 0 it is "第12章 10:30 wifi": the leading space belongs to the page text, so no double space is
// left.
std::string BookReaderInfoView::statusText(const std::string& partName, long long page, long long totalPages,
                                           const std::string& time, const std::string& networkStates) {
    // Without a page count (no page list known) there is no page text: no count is made up.
    const std::string pages = totalPages > 0 ? " " + std::to_string(page) + "/" + std::to_string(totalPages) : "";
    const std::string rest = pages + " " + time + " " + networkText(networkStates);
    return looksNumbered(partName) ? "第" + partName + "章" + rest : partName + rest;
}

// Without a current chapter the name is empty and the total is 0, which leaves just the time and
// the network kind.
void BookReaderInfoView::refreshBookReaderInfoView() {
    auto& info = CurrentBookReadManager::shareCurrentBookReadManager().bookInfo();
    const auto& part = info.currentBookPart;
    const std::string name = part && part->partName ? *part->partName : std::string();
    const long long total = part && !part->totalpageStandsIn ? part->totalpage : 0;
    const std::string text =
        statusText(name, part ? part->pageWithinChapter(info.currentPageNumber) : info.currentPageNumber, total,
                   Tool::bookReadSetDateString(), Tool::getNetWorkStates());

    auto label = infoLabel();
    auto container = contenView();
    // The parts are held weakly, so either may be gone; the rest depends on both.
    if (!label || !container) return;
    label->setText(text);
    platform::TextMeasurer::Options oneLine;
    oneLine.numberOfLines = 1;
    const double textWidth = platform::TextMeasurer::shared().measure(text, label->font(), {0, 0}, oneLine).width;
    // A text 100 points wide gives a container of 159 points, with the battery starting at 5 + 100
    // + 10 = 115.
    setConstraintWidth(*container, textWidth + kTextMargin);
    label->setFrame({kTextX, 0, textWidth, kHeight});

    // Comes before the level is read, because iOS reports a level of -1 while monitoring is off.
    // The clamp below turns such a value into 0, which shows as an empty bar in the low style.
    platform::Device::setBatteryMonitoringEnabled(true);
    const double level = std::clamp(platform::Device::batteryLevel(), 0.0, 1.0);
    // The comparison is strict: exactly 0.2 still gets the normal outline and the white bar.
    const bool low = level < kLowBattery;
    auto battery = batteryImageView();
    auto bar = batteryLevelView();
    if (!battery || !bar) return;
    platform::Image outline = platform::Image::named(low ? "read_battery_red" : "read_battery_nor");
    const double batteryX = kTextX + textWidth + kBatteryGap;
    battery->setImage(outline);
    // A missing picture still gets a width of 27, so the frame stays usable for the level bar's
    // position.
    battery->setFrame({batteryX, 1.5, outline.isNull() ? 27 : outline.size().width, 12});
    bar->setBackgroundColor(low ? Color{1, 0, 0, 1} : Color::white());
    bar->setFrame({batteryX + kLevelX, 1.5 + kLevelY, level * (low ? kLevelWidthLow : kLevelWidthNormal), kLevelHeight});
}

// The transform is set on every call, so going back to angle 0 clears an earlier rotation.
void BookReaderInfoView::place(double bottom, double leading, double trailing, double angle) {
    setConstraintHeight(*this, kHeight);
    setConstraintBottom(*this, bottom);
    setConstraintLeading(*this, leading);
    setConstraintTrail(*this, trailing);
    setTransform(angle == 0 ? ui::AffineTransform::identity() : ui::AffineTransform::rotation(angle));
}

void BookReaderInfoView::refreshInfoViewWherePortraintLayout() { place(0, 0, 0, 0); }

void BookReaderInfoView::refreshInfoViewWhereLandscapeLayoutWithAngle(double angle) {
    const auto screen = platform::Screen::bounds();
    const double w = screen.width, h = screen.height;
    // Separates the two accepted angles with a wide margin: π/2 differs by 0, 3π/2 by about 3.14.
    const bool quarterTurn = std::abs(angle - std::numbers::pi / 2) < 1;
    if (olderThanEight()) {
        place(quarterTurn ? 0 : h, 0, 0, angle);
    } else if (quarterTurn) {
        // On a 375 × 667 screen this passes bottom 333.5, leading -333.5 and trailing 41.5; the
        // other turn swaps leading and trailing. In both cases the two side values add up to w -
        // h.
        place(h / 2, -h / 2, w - h / 2, angle);
    } else {
        place(h / 2, w - h / 2, -h / 2, angle);
    }
}
