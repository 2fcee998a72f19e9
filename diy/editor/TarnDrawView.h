#pragma once
// The painting layer over the picture: free-hand strokes that follow one finger, drawn oldest first.
// A pen stroke paints in its colour; an eraser stroke makes the layer's pixels under it transparent,
// so that the picture below shows through (only what earlier strokes painted is removed). The layer
// draws itself on its own transparent surface, so erasing never reaches the views below it.
#include <vector>

#include "diy/editor/TarnDrawItem.h"
#include "platform/ui/View.h"

class TarnDrawView : public platform::ui::View {
public:
    using platform::ui::View::View;

    const std::vector<TarnDrawItem>& drawItems() const { return drawItems_; }
    // Width of the next stroke; 0 (the start) draws 1-point lines.
    double lineNewWidth() const { return lineNewWidth_; }
    void setLineNewWidth(double width);
    platform::Color lineNewColor() const { return lineNewColor_; }
    void setLineNewColor(const platform::Color& color) { lineNewColor_ = color; }
    bool isErasering() const { return erasering_; }
    void setErasering(bool erasering) { erasering_ = erasering; }

    // Removes the newest stroke; nothing when there is none.
    void back();

    void touchesBegan(const platform::ui::TouchList& touches, const platform::ui::TouchEvent& event) override;
    void touchesMoved(const platform::ui::TouchList& touches, const platform::ui::TouchEvent& event) override;
    void touchesEnded(const platform::ui::TouchList& touches, const platform::ui::TouchEvent& event) override;
    void drawRect(platform::GraphicsContext& context, const platform::ui::Rect& rect) override;
    std::string className() const override { return "TarnDrawView"; }

private:
    void extendStroke(const platform::ui::TouchList& touches);

    std::vector<TarnDrawItem> drawItems_;
    double lineNewWidth_ = 0;
    platform::Color lineNewColor_ = platform::Color::clear();
    bool erasering_ = false;
};
