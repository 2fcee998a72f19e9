/*
 * Works out where a tool panel shows its picture, builds the views for it and draws the finished
 * result back into an image. The frame functions are pure arithmetic on a picture size and a
 * screen size. A panel calls buildPictureArea once, then apply with a computed frame whenever it
 * gets a picture; until then the constraint constants are 0. Corner buttons are added separately
 * and carry no handlers, so each panel attaches its own.
 */
#include "diy/editor/PanelPictureFit.h"

#include <algorithm>

#include "platform/device/Screen.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewRenderer.h"

namespace ui = platform::ui;

platform::Size panelScreenSize() {
    const auto b = platform::Screen::bounds();
    return {b.width, b.height};
}

double panelPictureAreaHeight(platform::Size screen) { return screen.height - 50 - 44; }

// The longer side decides the fit. On a 400 × 894 screen the area is 800 high: an 800 × 600
// picture becomes 400 × 300 at y 250, a 300 × 800 one stays 300 × 800 at x 50. The negated
// comparisons also turn away NaN sides.
platform::Rect panelPictureFrame(platform::Size picture, platform::Size screen) {
    const double w = picture.width, h = picture.height;
    if (!(w > 0) || !(h > 0)) return {};
    const double W = screen.width, H = panelPictureAreaHeight(screen);
    if (w >= h) {
        const double height = h / w * W;
        return {0, (H - height) / 2, W, height};
    }
    const double width = w / h * H;
    return {(W - width) / 2, 0, width, H};
}

platform::Rect panelReachablePictureFrame(platform::Size picture, platform::Size screen, double coveredBelow) {
    const double w = picture.width, h = picture.height;
    if (!(w > 0) || !(h > 0)) return {};
    const double top = kPanelCornerButtonSide;
    // Clamped at 0 so that tools taller than the area give an empty frame instead of a negative
    // scale.
    const double W = screen.width, H = std::max(0.0, panelPictureAreaHeight(screen) - top - coveredBelow);
    // Where every panel shows it, unless a tool lies over it there.
    const platform::Rect usual = panelPictureFrame(picture, screen);
    if (usual.minY() >= top && usual.maxY() <= top + H) return usual;
    // With 40 points covered on a 400 × 894 screen, 716 are left between 44 and 760. A 300 × 800
    // picture normally starts at y 0, under the buttons, so it is scaled by 0.895 to 268.5 × 716
    // at y 44.
    const double scale = std::min(W / w, H / h);
    const double width = w * scale, height = h * scale;
    return {(W - width) / 2, top + (H - height) / 2, width, height};
}

platform::Image renderPanelPicture(ui::View& pictureView, platform::Size size) {
    const auto frame = pictureView.frame();
    if (!(size.width > 0) || !(size.height > 0)) size = frame.size;
    platform::GraphicsContext context(size, true, platform::Screen::scale());
    if (frame.width() > 0 && frame.height() > 0) context.scaleBy(size.width / frame.width(), size.height / frame.height());
    // Comes after the scaling, so the offset is in the view's own units and the frame's origin
    // lands on the image's corner.
    context.translate(-frame.x(), -frame.y());
    ui::ViewRenderer::draw(pictureView, context);
    return context.image();
}

PanelCornerButtons addPanelCornerButtons(ui::View& panel) {
    const double width = panelScreenSize().width;
    PanelCornerButtons buttons;
    constexpr double side = kPanelCornerButtonSide;
    buttons.cancel = ui::make<ui::Button>(ui::Rect{0, 0, side, side});
    buttons.cancel->setImage(platform::Image::named("diy_panel_cancel"), ui::ControlStates::Normal);
    buttons.confirm = ui::make<ui::Button>(ui::Rect{width - side, 0, side, side});
    buttons.confirm->setImage(platform::Image::named("diy_panel_confirm"), ui::ControlStates::Normal);
    // Later subviews lie on top, so this is called once the picture area is in the panel.
    panel.addSubview(buttons.cancel);
    panel.addSubview(buttons.confirm);
    return buttons;
}

void PanelPictureConstraints::install(const std::shared_ptr<ui::View>& container,
                                      const std::shared_ptr<ui::View>& pictureView) {
    using A = ui::LayoutAttribute;
    const auto eq = ui::LayoutRelation::Equal;
    // Otherwise constraints made from the autoresizing mask would conflict with the four below.
    pictureView->setTranslatesAutoresizingMaskIntoConstraints(false);
    width = ui::LayoutConstraint::constraintWithItem(pictureView, A::Width, eq, nullptr, A::NotAnAttribute, 1, 0);
    height = ui::LayoutConstraint::constraintWithItem(pictureView, A::Height, eq, nullptr, A::NotAnAttribute, 1, 0);
    left = ui::LayoutConstraint::constraintWithItem(pictureView, A::Left, eq, container, A::Left, 1, 0);
    top = ui::LayoutConstraint::constraintWithItem(pictureView, A::Top, eq, container, A::Top, 1, 0);
    pictureView->addConstraints({width, height});
    container->addConstraints({left, top});
}

void PanelPictureConstraints::apply(const platform::Rect& frame, ui::View& pictureView) {
    if (width) width->setConstant(frame.width());
    if (height) height->setConstant(frame.height());
    if (left) left->setConstant(frame.x());
    if (top) top->setConstant(frame.y());
    // The constants keep the place through later layout passes; the frame makes it valid right
    // now.
    pictureView.setFrame(frame);
}

std::shared_ptr<ui::ImageView> PanelPictureConstraints::buildPictureArea(ui::View& panel) {
    const auto screen = panelScreenSize();
    const double areaHeight = panelPictureAreaHeight(screen);
    panel.setFrame({0, 0, screen.width, screen.height});
    panel.setBackgroundColor(platform::Color::black());
    auto pictureArea = ui::make<ui::View>(ui::Rect{0, 0, screen.width, areaHeight});
    auto picture = ui::make<ui::ImageView>(ui::Rect{0, 0, screen.width, areaHeight});
    pictureArea->addSubview(picture);
    panel.addSubview(pictureArea);
    // Left and top tie the picture to its container, so the picture must already be a subview
    // here.
    install(pictureArea, picture);
    return picture;
}
