/*
 * Changes a view's distance to its superview, or its own size, by replacing layout constraints
 * rather than editing them. Edge constraints are looked up on the superview and size constraints
 * on the view itself. The public setters only choose the attribute and the visual format; setEdge
 * or setSize does the work.
 */
#include "core/util/UIViewConstraint.h"

#include <memory>
#include <string>

#include "platform/ui/LayoutConstraint.h"

namespace ui = platform::ui;

namespace {

void setEdge(ui::View& view, ui::LayoutAttribute edge, const std::string& format, double y) {
    auto super = view.superview();
    if (!super) return;
    auto self = view.shared_from_this();
    // Walks a copy, because removing a constraint changes the superview's list.
    for (auto& c : std::vector<std::shared_ptr<ui::LayoutConstraint>>(super->constraints())) {
        auto first = c->firstItem(), second = c->secondItem();
        if (!first || !second) continue;
        bool pair = (first == self && second == super) || (first == super && second == self);
        if (pair && c->firstAttribute() == edge && c->secondAttribute() == edge) {
            super->removeConstraint(c.get());
            break;
        }
    }
    // Runs also when no old constraint was found, so the edge is then simply added. A distance of
    // 12 for the top acts as "V:|-12-[self]".
    super->addConstraints(ui::LayoutConstraint::constraintsWithVisualFormat(format, {{"y", y}}, {{"self", self}}));
}

void setSize(ui::View& view, ui::LayoutAttribute dimension, const std::string& format, const std::string& metric,
             double x) {
    auto self = view.shared_from_this();
    // Unlike an edge, a size is only replaced: with no constraint on that dimension the call
    // changes nothing. The copy also keeps the newly added constraint out of this walk.
    for (auto& c : std::vector<std::shared_ptr<ui::LayoutConstraint>>(view.constraints())) {
        if (c->firstItem() != self || c->firstAttribute() != dimension) continue;
        view.removeConstraint(c.get());
        view.addConstraints(ui::LayoutConstraint::constraintsWithVisualFormat(format, {{metric, x}}, {{"self", self}}));
    }
}

}  // namespace

void setConstraintLeading(ui::View& view, double d) { setEdge(view, ui::LayoutAttribute::Leading, "|-y-[self]", d); }
void setConstraintTrail(ui::View& view, double d) { setEdge(view, ui::LayoutAttribute::Trailing, "[self]-y-|", d); }
void setConstraintTop(ui::View& view, double d) { setEdge(view, ui::LayoutAttribute::Top, "V:|-y-[self]", d); }
void setConstraintBottom(ui::View& view, double d) { setEdge(view, ui::LayoutAttribute::Bottom, "V:[self]-y-|", d); }

void setConstraintHeight(ui::View& view, double h) {
    setSize(view, ui::LayoutAttribute::Height, "V:[self(height)]", "height", h);
}

void setConstraintWidth(ui::View& view, double w) {
    setSize(view, ui::LayoutAttribute::Width, "[self(width)]", "width", w);
}
