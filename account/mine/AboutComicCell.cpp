/*
 * Builds a 53-point table row in code: the constructor lays the title, arrow and hairline on a
 * white content view and keeps weak references to the pieces it may need later. The factory given
 * to the nib registry makes the cell under its nib name. The table's data source then fills in the
 * title through the refresh method, and pressing the row recolours the content view.
 */
#include "account/mine/AboutComicCell.h"

#include "platform/device/Screen.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"

namespace ui = platform::ui;
using platform::Color;

AboutComicCell::AboutComicCell() : TableViewCell(Style::Default, "aboutCell") {
    const double W = platform::Screen::bounds().width;
    setSelectionStyle(SelectionStyle::None);
    auto content = ui::make<ui::View>(ui::Rect{0, 0, W, 53});
    content->setBackgroundColor(Color::white());
    contentView()->addSubview(content);
    auto title = ui::make<ui::Label>(ui::Rect{15, 16, W - 60, 21});
    title->setFont(platform::Font::systemFontOfSize(16));
    title->setTextColor(Color::rgb(53, 53, 53));
    content->addSubview(title);
    // The arrow's picture is set as the description is loaded.
    auto arrow = ui::make<ui::ImageView>(ui::Rect{W - 23, 19.5, 8, 14});
    arrow->setImage(platform::Image::named("mine_arrow"));
    content->addSubview(arrow);
    // Half a point high at 52.5, the line ends exactly on the row's lower edge at 53; it starts
    // level with the title and runs to the screen's right edge.
    auto line = ui::make<ui::View>(ui::Rect{15, 52.5, W - 15, 0.5});
    line->setBackgroundColor(Color::rgb(230, 230, 230));
    content->addSubview(line);
    titleLabel = title;
    arrowImageView = arrow;
    myContentView = content;
}

void AboutComicCell::registerNib() {
    ui::Nib::registerNib(kNibName, [] { return std::static_pointer_cast<ui::View>(ui::make<AboutComicCell>()); });
}

void AboutComicCell::refreshAboutComicCellWithTitle(const std::string& title, ui::IndexPath) {
    if (auto label = titleLabel.lock()) label->setText(title);
}

void AboutComicCell::setHighlighted(bool highlighted, bool animated) {
    TableViewCell::setHighlighted(highlighted, animated);
    if (auto content = myContentView.lock())
        content->setBackgroundColor(highlighted ? Color::rgb(224, 224, 224) : Color::white());
}
