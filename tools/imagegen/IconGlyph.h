#pragma once
#include <string>

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "tools/imagegen/Picture.h"

namespace platform {
class GraphicsContext;
}

namespace imagegen {

// Glyphs of the Font Awesome 4 icon font (Debian's fonts-font-awesome), drawn as filled outlines: the
// glyph's inked area is scaled into a box, keeping its proportions, and centred there.
class IconGlyph {
public:
    // The text engine's font map for the icon font, held while a session object lives: the glyphs
    // are drawn only inside one, and its end lets go of the font configuration before the process
    // releases it at exit.
    class Session {
    public:
        Session();
        ~Session();
        Session(const Session&) = delete;
        Session& operator=(const Session&) = delete;
    };

    // True when the icon font itself answers for the icon codepoints; otherwise the text engine
    // would draw another face's placeholder boxes. The error names what is missing.
    static bool available(std::string& error);
    static void draw(platform::GraphicsContext& ctx, char32_t codepoint, const platform::Rect& box,
                     const platform::Color& color);

    // A picture of the size holding only the glyph, drawn into the box.
    static Picture picture(const std::string& name, platform::Size size, char32_t codepoint, platform::Rect box,
                           platform::Color color);
};

}  // namespace imagegen
