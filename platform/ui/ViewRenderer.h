#pragma once
#include <filesystem>

#include "platform/graphics/Image.h"

namespace platform {
class GraphicsContext;
}

namespace platform::ui {

class View;

// Draws view trees with cairo, the way the phone composites them: each view at its centre with its
// transform, its background and corner radius, its layer's picture, then what the view draws of its
// own (View::drawRect), its layer's sublayers, its subviews and what it draws over them
// (View::drawOverSubviews), clipped when it clips to its bounds, its border on top, and its alpha
// over the whole subtree. While an animation runs, a view is drawn with the values it shows at the
// clock's time (see ViewAnimation). Hidden views and views with alpha below 0.01 are left out. Main thread only (it lays out the tree before drawing).
class ViewRenderer {
public:
    // The view and its subviews as a picture of the view's bounds at `scale` pixels per point (0:
    // the main screen's scale); its own frame and transform do not matter. The null picture for an
    // empty view.
    static Image render(View& view, double scale = 0);
    // What the screen shows: the visible windows from the back to the front over black, the keyboard
    // at the bottom while it is up, the status bar unless it is hidden, and the action sheet and the
    // alert on show above them, at the main screen's size.
    static Image renderScreen(double scale = 0);
    // Draws the view in the context's current coordinates, as its superview would.
    static void draw(View& view, GraphicsContext& context);

    // PNG files of a picture, of a view and of the screen; false when nothing could be written.
    static bool writePNG(const Image& image, const std::filesystem::path& path);
    static bool writeViewPNG(View& view, const std::filesystem::path& path, double scale = 0);
    static bool writeScreenPNG(const std::filesystem::path& path, double scale = 0);
};

}  // namespace platform::ui
