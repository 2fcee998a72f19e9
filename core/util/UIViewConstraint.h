#pragma once
// Setters that replace a view's edge or size constraint in one call.
#include "platform/ui/View.h"

// Edge setters: with a superview s, remove from s the first constraint between the view and s (either
// order) whose two attributes are the setter's edge, then add the edge relation:
//   leading: view.leading = s.leading + d       ("|-y-[self]")
//   trail:   s.trailing = view.trailing + d     ("[self]-y-|")
//   top:     view.top = s.top + d               ("V:|-y-[self]")
//   bottom:  s.bottom = view.bottom + d         ("V:[self]-y-|")
// Without a superview nothing happens.
void setConstraintLeading(platform::ui::View& view, double distance);
void setConstraintTrail(platform::ui::View& view, double distance);
void setConstraintTop(platform::ui::View& view, double distance);
void setConstraintBottom(platform::ui::View& view, double distance);

// Size setters: every constraint of the view itself whose first item is the view and whose first
// attribute is the dimension is replaced by one of the new size ("V:[self(height)]",
// "[self(width)]"); a view without such a constraint is left unchanged.
void setConstraintHeight(platform::ui::View& view, double height);
void setConstraintWidth(platform::ui::View& view, double width);
