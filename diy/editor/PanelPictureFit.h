#pragma once
// Where a tool panel shows the picture: within the screen's width and the height left over by the
// panel's bars (the screen height less 50 less 44). A wide or square picture takes the full width
// and is centred vertically; a tall one takes the full height and is centred horizontally. A
// picture with a side of 0 gets an empty rectangle at the origin.
#include <memory>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

namespace platform::ui {
class Button;
class ImageView;
class LayoutConstraint;
class View;
}  // namespace platform::ui

// The main screen's size in points.
platform::Size panelScreenSize();
platform::Rect panelPictureFrame(platform::Size picture, platform::Size screen);
// The height the panels give the picture: screen height less 94.
double panelPictureAreaHeight(platform::Size screen);

// The side of a panel's corner buttons, which cover the top corners of the picture area.
inline constexpr double kPanelCornerButtonSide = 44;
// Where a panel whose tools lie over the bottom `coveredBelow` points of the picture area shows the
// picture so that every point of it can be reached: where `panelPictureFrame` puts it when it lies
// clear of the corner buttons' band and of those tools there, else the largest rectangle of the
// picture's shape between them, centred. A picture with a side of 0 gets an empty rectangle at the
// origin.
platform::Rect panelReachablePictureFrame(platform::Size picture, platform::Size screen, double coveredBelow);

// What a panel hands back: the picture view with everything on it, drawn into an opaque picture of
// `size` (its frame's size when empty) at the screen's scale. A panel that shows the picture smaller
// than the editor does hands it back at the editor's size.
platform::Image renderPanelPicture(platform::ui::View& pictureView, platform::Size size = {});

// A panel's cancel and confirm buttons, 44 points square in the screen's top corners, added to it.
struct PanelCornerButtons {
    std::shared_ptr<platform::ui::Button> cancel, confirm;
};
PanelCornerButtons addPanelCornerButtons(platform::ui::View& panel);

// The four constraints that size and place a panel's picture view inside its container: width and
// height held by the picture view, left and top by the container.
struct PanelPictureConstraints {
    std::shared_ptr<platform::ui::LayoutConstraint> width, height, left, top;

    void install(const std::shared_ptr<platform::ui::View>& container,
                 const std::shared_ptr<platform::ui::View>& pictureView);
    // Makes the panel cover the screen on black, with the picture area over the full width at its
    // top and, inside it, a picture view placed by these constraints; returns the picture view.
    std::shared_ptr<platform::ui::ImageView> buildPictureArea(platform::ui::View& panel);
    // Sets the constants to the rectangle and places the picture view there at once.
    void apply(const platform::Rect& frame, platform::ui::View& pictureView);
};
