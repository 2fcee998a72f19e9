#pragma once
#include <memory>
#include <string>

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/TextFrame.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/graphics/TextStyle.h"

typedef struct _cairo cairo_t;

namespace platform {

// Text with real font metrics: Pango lays it out on cairo. Every family stands for the CJK face
// "WenQuanYi Micro Hei" (the phone's system font and "Heiti SC" alike); a bold weight is emboldened.
// Metrics are unhinted, so a text measures the same at every scale. Safe from any thread (one lock
// around the text engine).
class PangoText {
public:
    // The family the text engine is asked for.
    static const char* familyName();
    // True when the face is installed (a test may skip what needs it).
    static bool fontAvailable();

    // The size of `text` laid out within `box` (a side of 0 or less: unbounded), from the top of the
    // first line to the bottom of the last one shown (line spacing between lines, not after).
    static Size measure(const std::string& text, const Font& font, Size box, const TextStyle& style);
    // Draws the text in `color` with its first line's top at the box's top, wrapped within the box's
    // width (0: unbounded) and limited to the lines that fit its height; answers the size it took.
    static Size draw(cairo_t* cr, const std::string& text, const Font& font, const Color& color, const Rect& box,
                     const TextStyle& style);
    // The text laid out in lines within `width` (0: unbounded), wrapped as the style says, with its
    // line spacing and runs; its lines as `draw` places them (see TextFrame).
    static TextFrame frame(const std::string& text, const Font& font, double width, const TextStyle& style);
};

// The shared measurer of the application: `TextMeasurer::setShared(PangoTextMeasurer::make())`.
class PangoTextMeasurer : public TextMeasurer {
public:
    Size measure(const std::string& text, const Font& font, Size box, const Options& options) const override;
    TextFrame layoutFrame(const std::string& text, const Font& font, double width,
                          const TextStyle& style) const override;
    static std::shared_ptr<const TextMeasurer> make();
    // Installs it as the shared measurer.
    static void install();
};

}  // namespace platform
