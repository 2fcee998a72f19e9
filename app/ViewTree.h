#pragma once
// Reading the screen as text: the view tree of the key window with each view's class, frame, tag
// and text, what lies in front of the screens (overlays, other windows, alerts), and finding a
// view by its text or tag and where a finger would touch it.
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"

namespace platform::ui {
class View;
class Window;
}

// The tree below `root`, one view a line, indented by depth; hidden and transparent views are
// marked, and so are views with a text, picture or tag that no one sees (see sightOf) as "unseen".
std::string describeViewTree(const platform::ui::View& root);
// One line of a view: class, frame, tag, the name of the picture it shows, text.
std::string describeView(const platform::ui::View& view);
// What lies in front of the key window's screens, front-most first, one a line: the alerts and
// action sheets, other visible windows, and the key window's overlays (its subviews above the root
// screen's view: the guide, toasts, progress displays). Empty when nothing does.
std::string describeFront();
// The resource name of the picture a view shows (an image view's picture, a button's picture or
// background picture, its layer's contents); empty when it shows none or one without a name.
std::string pictureNameOf(const platform::ui::View& view);
// The text a view shows: a label's or text field's text, a button's current title.
std::string visibleTextOf(const platform::ui::View& view);
// Whether a view, alert or sheet showing `shown` shows `wanted`: the same text once the spaces
// around it are left out (a button's title may start with a space that sets it off its picture).
bool textMatches(const std::string& shown, const std::string& wanted);
// The views whose text matches `text` (buttons by their title first) or whose tag is `tag`, front-most
// (last in drawing order) first; with `onlyVisible`, none that is hidden or transparent or has
// such an ancestor.
std::vector<std::shared_ptr<platform::ui::View>> findViewsByText(const platform::ui::View& root, const std::string& text,
                                                                 bool onlyVisible = true);
// The views whose text holds `part`, front-most first.
std::vector<std::shared_ptr<platform::ui::View>> findViewsHoldingText(const platform::ui::View& root,
                                                                      const std::string& part, bool onlyVisible = true);
std::vector<std::shared_ptr<platform::ui::View>> findViewsByTag(const platform::ui::View& root, long tag,
                                                                bool onlyVisible = true);
// The views of the class `name` or showing the picture of that resource name, front-most first.
std::vector<std::shared_ptr<platform::ui::View>> findViewsByName(const platform::ui::View& root, const std::string& name,
                                                                 bool onlyVisible = true);

// Whether a view itself shows a choice: a selected control or cell, or a highlighted label (a tab
// strip highlights the label over its mark).
bool isSelectedView(const platform::ui::View& view);

// Whether and where a person sees a view: the centre of the part of it that shows (inside every
// ancestor that clips, and the window), on the screen. `problem` says why it is not seen (the
// reason, without the view's name): hidden or transparent (itself or an ancestor), in no window, of
// no size, clipped away, or covered at that point by a view drawn after it that fills the point
// with an opaque colour (in its window or in a window in front); empty when it is seen. `await`
// and `tap` both go by it.
struct Sight {
    platform::Point point;  // on the screen
    std::string problem;
};
Sight sightOf(const platform::ui::View& view);
// Whether some part of a view shows on the screen, covered or not: it and its ancestors are
// neither hidden nor transparent (its window included), and some of it lies inside every ancestor
// that clips and inside the window.
bool showsOnScreen(const platform::ui::View& view);

// Where a finger touches a view: where it is seen (sightOf), and the view the application's hit test
// gives there. `problem` says why the view can't be touched (it is not seen, or another view takes
// the touch there); empty when the tap reaches the view, a view inside it, an ancestor that takes
// touches for it, or a view that shows nothing of its own over it (a cell's content view, a header's
// tap area).
struct TouchAim {
    platform::Point point;  // on the screen
    std::shared_ptr<platform::ui::View> hit;
    std::string problem;
};
TouchAim aimAt(const std::shared_ptr<platform::ui::View>& view);
