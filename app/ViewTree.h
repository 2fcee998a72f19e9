#pragma once
// Reading the screen as text: the view tree of the key window with each view's class, frame, tag
// and text, what lies in front of the screens (overlays, other windows, alerts), and finding a
// view by its text or tag and where a finger would touch it.
#include <memory>
#include <string>

#include "platform/graphics/Geometry.h"

namespace platform::ui {
class View;
class Window;
}

// The tree below `root`, one view a line, indented by depth; hidden views are marked.
std::string describeViewTree(const platform::ui::View& root);
// One line of a view: class, frame, tag, text.
std::string describeView(const platform::ui::View& view);
// What lies in front of the key window's screens, front-most first, one a line: the alerts and
// action sheets, other visible windows, and the key window's overlays (its subviews above the root
// screen's view: the guide, toasts, progress displays). Empty when nothing does.
std::string describeFront();
// The text a view shows: a label's or text field's text, a button's current title.
std::string visibleTextOf(const platform::ui::View& view);
// The front-most visible view (last in drawing order) whose text equals `text`, or whose tag is
// `tag` when `text` is empty.
std::shared_ptr<platform::ui::View> findViewByText(const platform::ui::View& root, const std::string& text);
std::shared_ptr<platform::ui::View> findViewByTag(const platform::ui::View& root, long tag);
// The same, including hidden and transparent views (to say why a view can't be tapped).
std::shared_ptr<platform::ui::View> findAnyViewByText(const platform::ui::View& root, const std::string& text);
std::shared_ptr<platform::ui::View> findAnyViewByTag(const platform::ui::View& root, long tag);

// Where a finger touches a view: the centre of the part of it that its window shows and its
// ancestors let touches reach (each ancestor's bounds), on the screen, and the view the
// application's hit test gives there. `problem` says why the view can't be touched (hidden,
// transparent, zero size, outside its ancestors or the screen, or another view in front); empty
// when the tap reaches the view (or an ancestor that takes touches for it, or a view inside it).
struct TouchAim {
    platform::ui::Point point;  // on the screen
    std::shared_ptr<platform::ui::View> hit;
    std::string problem;
};
TouchAim aimAt(const std::shared_ptr<platform::ui::View>& view);
