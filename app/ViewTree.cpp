#include "app/ViewTree.h"

#include <cstdio>
#include <functional>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"

namespace ui = platform::ui;

namespace {
std::string number(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

void describe(const ui::View& view, int depth, std::string& out) {
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    const ui::Rect f = view.frame();
    out += view.className() + " (" + number(f.origin.x) + "," + number(f.origin.y) + " " + number(f.size.width) + "x" +
           number(f.size.height) + ")";
    if (view.tag() != 0) out += " tag=" + std::to_string(view.tag());
    const std::string text = visibleTextOf(view);
    if (!text.empty()) out += " \"" + text + "\"";
    if (view.isHidden()) out += " hidden";
    if (view.alpha() <= 0) out += " transparent";
    if (auto button = dynamic_cast<const ui::Button*>(&view); button && button->isSelected()) out += " selected";
    out += "\n";
    if (view.isHidden()) return;
    for (const auto& child : view.subviews()) describe(*child, depth + 1, out);
}

bool visible(const ui::View& view) {
    if (view.isHidden() || view.alpha() <= 0) return false;
    for (auto v = view.superview(); v; v = v->superview()) {
        if (v->isHidden() || v->alpha() <= 0) return false;
    }
    return true;
}

std::shared_ptr<ui::View> find(const ui::View& root, const std::function<bool(const ui::View&)>& match) {
    const auto& children = root.subviews();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (auto found = find(**it, match)) return found;
        if (match(**it) && visible(**it)) return *it;
    }
    return nullptr;
}
}  // namespace

std::string visibleTextOf(const ui::View& view) {
    if (auto label = dynamic_cast<const ui::Label*>(&view)) return label->text();
    if (auto field = dynamic_cast<const ui::TextField*>(&view)) return field->text();
    if (auto text = dynamic_cast<const ui::TextView*>(&view)) return text->text();
    if (auto button = dynamic_cast<const ui::Button*>(&view)) return button->currentTitle();
    return {};
}

std::string describeViewTree(const ui::View& root) {
    std::string out;
    describe(root, 0, out);
    return out;
}

std::shared_ptr<ui::View> findViewByText(const ui::View& root, const std::string& text) {
    // A button is found by its title rather than by the label inside it.
    auto hit = find(root, [&](const ui::View& v) {
        return dynamic_cast<const ui::Button*>(&v) && visibleTextOf(v) == text;
    });
    if (hit) return hit;
    return find(root, [&](const ui::View& v) { return visibleTextOf(v) == text; });
}

std::shared_ptr<ui::View> findViewByTag(const ui::View& root, long tag) {
    return find(root, [&](const ui::View& v) { return v.tag() == tag; });
}
