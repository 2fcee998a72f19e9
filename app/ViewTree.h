#pragma once
// Reading the screen as text: the view tree of the key window with each view's class, frame, tag
// and text, and finding a view by its text or tag to touch it.
#include <memory>
#include <string>

namespace platform::ui {
class View;
}

// The tree below `root`, one view a line, indented by depth; hidden views are marked.
std::string describeViewTree(const platform::ui::View& root);
// The text a view shows: a label's or text field's text, a button's current title.
std::string visibleTextOf(const platform::ui::View& view);
// The front-most visible view (last in drawing order) whose text equals `text`, or whose tag is
// `tag` when `text` is empty.
std::shared_ptr<platform::ui::View> findViewByText(const platform::ui::View& root, const std::string& text);
std::shared_ptr<platform::ui::View> findViewByTag(const platform::ui::View& root, long tag);
