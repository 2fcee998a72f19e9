#pragma once
// The multi-line text of community posts and replies. It finds the comic titles put between 《 and
// 》, draws them in the link colour and reports a tapped title to its delegate, which searches for
// that comic. It lays out, measures, draws and hit-tests its text itself, in one text frame of the
// system font at the item's size with 5 points between lines; the label's own text is never used.
// With the item's taps ignored the titles keep the ordinary colour and the label takes no tap, so
// a tap falls through to the cell under it. The content is searched anew on every draw, measure
// and tap. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "community/circle/HighlightedBook.h"
#include "core/net/TarnLinkedItem.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Label.h"

namespace platform {
class TextFrame;
}
namespace platform::ui {
class GestureRecognizer;
}

class TarnLinkedLabelDelegate;

class TarnLinkedLabel : public platform::ui::Label {
public:
    static constexpr double kLineSpacing = 5;
    static platform::Color linkColor() { return platform::Color::rgb(80, 191, 247); }

    explicit TarnLinkedLabel(const platform::ui::Rect& frame = {});

    const std::optional<TarnLinkedItem>& item() const { return item_; }
    // Stores the item; with taps wanted the label carries one tap recogniser (however often an item
    // is set), with taps ignored none.
    void setItem(const TarnLinkedItem& item);
    std::weak_ptr<TarnLinkedLabelDelegate> delegate;

    // Asks for a redraw; callers call it after setItem.
    void drawLabel();
    // The height the content needs at the label's width: the height drawing uses.
    double adjustLabelHeight() const;

    // The title under a point of the label, without brackets: "" off every title, none when the
    // content holds no title.
    std::optional<std::string> nameWithPoint(platform::ui::Point point) const;
    // The tap's action: reports the title under the tap to the delegate.
    void jumpLink(platform::ui::GestureRecognizer& recognizer);
    void jumpLinkAtPoint(platform::ui::Point point);

    // The content in the item's colour, the titles (when taps are wanted) in the link colour.
    platform::ui::AttributedString attributedStringWithContent(const std::string& content,
                                                               const std::vector<HighlightedBook>& matches) const;
    // The line's box from its origin: its typographic width and its ascent plus descent.
    static platform::ui::Rect getLineBounds(const platform::TextFrame& frame, std::size_t line);

    void drawRect(platform::GraphicsContext& context, const platform::ui::Rect& rect) override;
    std::string className() const override { return "TarnLinkedLabel"; }

private:
    platform::TextFrame layout(double width) const;

    std::optional<TarnLinkedItem> item_;
    std::shared_ptr<platform::ui::GestureRecognizer> tap_;
};
