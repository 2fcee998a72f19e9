/*
 * Shows a fixed explanation of delivering in a white bordered box; everything is built when the
 * view loads, and nothing is requested or changed later.
 */
#include "catalogue/DetailDeliveryStyleVC.h"

#include "platform/device/Screen.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Label.h"

namespace ui = platform::ui;

void DetailDeliveryStyleVC::viewDidLoad() {
    BaseVC::viewDidLoad();
    view()->setBackgroundColor(platform::Color::rgb(248, 252, 255));
    setNavigationTitle("投递方式");
    const double W = platform::Screen::bounds().width;
    box_ = ui::make<ui::View>(ui::Rect{12, 76, W - 24, 200});
    box_->setBackgroundColor(platform::Color::white());
    box_->layer().setBorderColor(platform::Color::rgb(110, 110, 110));
    box_->layer().setBorderWidth(1);
    box_->layer().setCornerRadius(1);
    box_->setClipsToBounds(true);
    // The width W - 44 is the box's W - 24 less a margin of 10 on both sides; the height of 180
    // does the same within 200.
    auto text = ui::make<ui::Label>(ui::Rect{10, 10, W - 44, 180});
    text->setNumberOfLines(0);
    text->setFont(platform::Font::systemFontOfSize(14));
    text->setText("阅读章节时，点击阅读页下方的“投递”按钮，即可把这一话投递给其他读者。\n"
                  "每次投递都会记录在漫画的投递详情中：谁投递了哪一话，在什么时候。");
    box_->addSubview(text);
    view()->addSubview(box_);
    // The weak public handle stays valid while box_ or the view tree holds the box.
    detailBgView = box_;
}
