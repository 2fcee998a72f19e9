#pragma once

namespace platform::ui {

class View;

// The part of constraint layout the application relies on: a subview placed by constraints only
// (translatesAutoresizingMaskIntoConstraints off) gets its frame from
//   - equalities between one of its edges and the same edge of its superview (leading or left,
//     trailing or right, top, bottom; multiplier 1), held by the superview, and
//   - equalities of its own width or height to a constant, held by the view itself.
// Two of edge, opposite edge and size fix an axis; one edge alone moves the view along the axis and
// keeps its size; a size alone keeps the view's centre. The view's transform (a rotation) stays as it
// is: the bounds and the centre are set, so a rotated view turns about its centre. Every other
// constraint stays data.
class EdgeConstraintLayout {
public:
    EdgeConstraintLayout() = delete;
    // Places the constrained subviews of `container` (the container's layout pass).
    static void layoutSubviews(View& container);
};

}  // namespace platform::ui
