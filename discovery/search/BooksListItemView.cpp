/*
 * Lays out one comic row and fills it from a reply dictionary in either of two key forms. The
 * constructor fixes all positions, fillItem sets texts, cover and finished mark, and setHot then
 * shows or hides the marker beside the title. That order matters: the marker is placed from the
 * title's current text, and fillItem does not move it.
 */
#include "discovery/search/BooksListItemView.h"

#include <nlohmann/json.hpp>

#include "core/util/ValuePath.h"
#include "platform/device/Screen.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/net/ImageViewWebCache.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace ui = platform::ui;
using platform::Color;
using platform::Font;

namespace {

constexpr double kTitleX = 91;
constexpr double kHotGap = 5;

std::shared_ptr<ui::Label> makeLabel(const ui::Rect& frame, double size, const Color& color) {
    auto label = ui::make<ui::Label>(frame);
    label->setFont(Font::fontWithName("Heiti SC", size));
    label->setTextColor(color);
    label->setBackgroundColor(Color::clear());
    return label;
}

// The text of a value, or empty for a missing or null value or one that is neither text nor number.
std::string textOf(const platform::Value& item, const char* key) {
    return item.is_object() ? strValue(item, key, "") : std::string();
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement is not scanned again and the
    // loop ends. `from` must not be empty, since an empty text is found at every position.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

}  // namespace

BooksListItemView::BooksListItemView(const platform::Rect& frame) : View(frame) {
    const double W = platform::Screen::bounds().width;

    coverFrameView = ui::make<ui::View>(ui::Rect{10, 9, 69, 89});
    coverFrameView->setBackgroundColor(Color::white());
    addSubview(coverFrameView);

    imageBtn = ui::make<ui::ImageView>(ui::Rect{0, 0, 69, 89});
    imageBtn->layer().setCornerRadius(5);
    imageBtn->setClipsToBounds(true);
    coverFrameView->addSubview(imageBtn);

    // Over the cover's top right corner.
    endView = ui::make<ui::ImageView>(ui::Rect{coverFrameView->right() - 9.75, 4, 14, 12});
    endView->setImage(platform::Image::named("book_list_end_img"));
    addSubview(endView);

    titleLabel = makeLabel({kTitleX, 15, W - 99, 19}, 17, Color::black());
    addSubview(titleLabel);

    // The x of 291 is only a starting value; refreshView moves the marker once it is shown.
    hotView = ui::make<ui::Button>(ui::Rect{titleLabel->x() + 200, 5, 16, 12});
    hotView->setBackgroundImage(platform::Image::named("book_list_hot_img"), ui::ControlStates::Normal);
    // Stretches the button's inner views over its whole 16 by 12 area.
    for (const auto& sub : hotView->subviews()) sub->setFrame({0, 0, hotView->width(), hotView->height()});
    addSubview(hotView);

    authorLabel = makeLabel({kTitleX, titleLabel->bottom() + 15, W - 99, 14}, 14, Color::rgb(110, 110, 110));
    authorLabel->setText(kInitialText);
    addSubview(authorLabel);

    statusLabel = makeLabel({kTitleX, authorLabel->bottom() + 15, 200, 14}, 14, Color::rgb(64, 64, 64));
    statusLabel->setText(kInitialText);
    addSubview(statusLabel);
}

std::string BooksListItemView::authorText(const platform::Value& author) {
    const std::string name = textOfValue(author).value_or("");
    return "作者:" + replaceAll(name, "@@", "  ");
}

std::string BooksListItemView::popularityText(const platform::Value& item) {
    // Null is treated like a missing key. A value that is present but neither text nor number
    // gives the label with nothing after it.
    const bool known = item.is_object() && item.contains("bigbookview") && !item["bigbookview"].is_null();
    return std::string("人气：") + (known ? textOf(item, "bigbookview") : std::string(kUnknownPopularity));
}

void BooksListItemView::fillItem(const platform::Value& item) {
    // The presence of the key decides, even when its value is null: such a row has an empty title
    // and does not fall back to "name".
    const bool catalogueForm = item.is_object() && item.contains("bigbook_name");
    const char* nameKey = catalogueForm ? "bigbook_name" : "name";
    const char* authorKey = catalogueForm ? "bigbook_author" : "author";
    // Stands in for a missing author, as authorText takes a reference; the line then shows only
    // its label.
    static const platform::Value kNone;
    const platform::Value* author = item.is_object() ? valueAtPath(item, authorKey) : nullptr;

    titleLabel->setText(textOf(item, nameKey));
    authorLabel->setText(authorText(author ? *author : kNone));
    // A missing progress type reads as 0, finished.
    endView->setHidden((item.is_object() ? intValue(item, "progresstype") : 0) != 0);
    statusLabel->setText(popularityText(item));
    platform::net::setImageWithURL(imageBtn, textOf(item, "coverurl"), platform::Image::named("place_hold_img_v"));
}

void BooksListItemView::setHot(bool hot) {
    hotView->setHidden(!hot);
    // A hidden marker is not measured, so its x may be stale until it is shown again.
    if (hot) refreshView();
}

void BooksListItemView::refreshView() {
    const platform::Size text = platform::TextMeasurer::shared().measure(titleLabel->text(), titleLabel->font(), {0, 40}, {});
    // Title text 68 points wide puts the marker at 91 + 68 + 5 = 164. Call this again if the title
    // or its font changes while the marker is visible.
    hotView->setX(titleLabel->x() + text.width + kHotGap);
}
