/*
 * Records finger strokes as paths and replays the whole list on each redraw. A touch starts an
 * item with the pen settings of that moment, and moves and the lift add points to the newest item.
 * Because nothing is baked into pixels, undo just drops the last item, and undoing an eraser
 * stroke brings back what it had removed.
 */
#include "diy/editor/TarnDrawView.h"

#include <cmath>

#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/Touch.h"

namespace ui = platform::ui;
using platform::GraphicsContext;

void TarnDrawView::setLineNewWidth(double width) {
    if (std::isfinite(width) && width >= 0) lineNewWidth_ = width;
}

void TarnDrawView::back() {
    if (drawItems_.empty()) return;
    drawItems_.pop_back();
    setNeedsDisplay();
}

void TarnDrawView::touchesBegan(const ui::TouchList& touches, const ui::TouchEvent&) {
    if (touches.empty() || !touches.front()) return;
    TarnDrawItem item;
    // A stored width of 0 stands for the default line of 1 point.
    item.lineNewWidth = lineNewWidth_ > 0 ? lineNewWidth_ : 1;
    item.lineNewColor = lineNewColor_;
    item.erasering = erasering_;
    item.path.moveTo(touches.front()->locationInView(this));
    drawItems_.push_back(std::move(item));
    setNeedsDisplay();
}

void TarnDrawView::extendStroke(const ui::TouchList& touches) {
    if (touches.empty() || !touches.front() || drawItems_.empty()) return;
    drawItems_.back().path.lineTo(touches.front()->locationInView(this));
    setNeedsDisplay();
}

void TarnDrawView::touchesMoved(const ui::TouchList& touches, const ui::TouchEvent&) { extendStroke(touches); }

void TarnDrawView::touchesEnded(const ui::TouchList& touches, const ui::TouchEvent&) { extendStroke(touches); }

void TarnDrawView::drawRect(GraphicsContext& context, const ui::Rect& rect) {
    ui::View::drawRect(context, rect);
    if (drawItems_.empty()) return;
    // The strokes go to a layer of their own first: an eraser clears that layer only.
    context.beginTransparencyLayer(1);
    // Keeps the caps, joins and Clear blend mode from outliving this drawing.
    context.saveState();
    context.setLineCap(GraphicsContext::LineCap::Round);
    context.setLineJoin(GraphicsContext::LineJoin::Round);
    for (const auto& item : drawItems_) {
        // Order matters: Clear removes only what earlier items painted, and later pen strokes
        // paint over the gap.
        context.setBlendMode(item.erasering ? GraphicsContext::BlendMode::Clear : GraphicsContext::BlendMode::Normal);
        context.strokePath(item.path, item.lineNewColor, item.lineNewWidth);
    }
    context.restoreState();
    context.endTransparencyLayer();
}
