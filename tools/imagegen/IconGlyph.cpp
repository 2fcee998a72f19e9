/*
 * Draws single icon glyphs by turning them into outlines with Pango and filling them with cairo. A
 * Session owns the shared font map, and both drawing and the availability check need it: without
 * one, available reports an error and draw does nothing. Each draw lays the glyph out at a fixed
 * size, measures its ink and lets the cairo transform fit that ink to the box.
 */
#include "tools/imagegen/IconGlyph.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <memory>

#include "platform/graphics/GraphicsContext.h"
#include "tools/imagegen/Icons.h"

namespace imagegen {
namespace {

constexpr const char* kFamily = "FontAwesome";

// Encodes codepoints up to 0xFFFF, in at most three bytes, which covers the constants in Icons.h.
// For example 0xf02d becomes EF 80 AD.
std::string utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// Null outside a session. A session made while another lives shares its map, and the first to end
// releases it, so keep to one at a time.
PangoFontMap* gFontMap = nullptr;

struct LayoutUnref {
    void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};
using Layout = std::unique_ptr<PangoLayout, LayoutUnref>;

// A layout of the one glyph on the session's font map, unhinted so that it scales linearly.
Layout glyphLayout(cairo_t* cr, char32_t codepoint) {
    PangoContext* context = pango_font_map_create_context(gFontMap);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    pango_cairo_update_context(cr, context);
    Layout layout(pango_layout_new(context));
    // The layout keeps its own reference to the context, so only the creator's reference is
    // dropped here.
    g_object_unref(context);
    PangoFontDescription* desc = pango_font_description_from_string(kFamily);
    // The size is arbitrary, since draw rescales the outline, but large enough for the measured
    // ink to be precise in Pango's integer units.
    pango_font_description_set_absolute_size(desc, 100.0 * PANGO_SCALE);
    pango_layout_set_font_description(layout.get(), desc);
    pango_font_description_free(desc);
    const std::string text = utf8(codepoint);
    pango_layout_set_text(layout.get(), text.c_str(), -1);
    return layout;
}

// The family of the face the text engine chose for the layout's first run.
std::string usedFamily(PangoLayout* layout) {
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
    if (!line || !line->runs) return {};
    auto* run = static_cast<PangoGlyphItem*>(line->runs->data);
    if (!run || !run->item || !run->item->analysis.font) return {};
    PangoFontDescription* desc = pango_font_describe(run->item->analysis.font);
    // The family string belongs to desc, so it is copied before desc is freed.
    std::string family = pango_font_description_get_family(desc) ? pango_font_description_get_family(desc) : "";
    pango_font_description_free(desc);
    return family;
}

}  // namespace

IconGlyph::Session::Session() {
    if (!gFontMap) gFontMap = pango_cairo_font_map_new();
}

IconGlyph::Session::~Session() {
    if (gFontMap) g_object_unref(gFontMap);
    gFontMap = nullptr;
}

bool IconGlyph::available(std::string& error) {
    if (!gFontMap) {
        error = "no icon font session";
        return false;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(surface);
    bool ok = true;
    {
        Layout layout = glyphLayout(cr, icon::kBook);
        const std::string family = usedFamily(layout.get());
        // Both tests are needed: a fallback face may have some glyph at this codepoint, which
        // leaves the unknown count at 0 but changes the family.
        if (pango_layout_get_unknown_glyphs_count(layout.get()) > 0 || family != kFamily) {
            error = std::string("the icon font \"") + kFamily + "\" is not installed (the text engine chose \"" +
                    family + "\"); install the Debian package fonts-font-awesome";
            ok = false;
        }
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return ok;
}

void IconGlyph::draw(platform::GraphicsContext& ctx, char32_t codepoint, const platform::Rect& box,
                     const platform::Color& color) {
    cairo_t* cr = ctx.cairo();
    if (!cr || !gFontMap || box.isEmpty()) return;
    Layout layout = glyphLayout(cr, codepoint);
    PangoRectangle ink, logical;
    pango_layout_get_extents(layout.get(), &ink, &logical);
    const double inkX = ink.x / double(PANGO_SCALE), inkY = ink.y / double(PANGO_SCALE);
    const double inkW = ink.width / double(PANGO_SCALE), inkH = ink.height / double(PANGO_SCALE);
    // A blank glyph has no ink, and the scale below would divide by zero.
    if (inkW <= 0 || inkH <= 0) return;
    // The tighter side decides: ink of 80 × 100 in a 24 × 24 box gives min(0.3, 0.24) = 0.24, so
    // it is drawn 19.2 × 24.
    const double k = std::min(box.width() / inkW, box.height() / inkH);
    cairo_save(cr);
    // Cairo applies these to the outline in reverse order: the ink's centre moves to the origin,
    // is scaled there, then moves to the box's centre.
    cairo_translate(cr, box.midX(), box.midY());
    cairo_scale(cr, k, k);
    cairo_translate(cr, -(inkX + inkW / 2), -(inkY + inkH / 2));
    // cairo_save does not cover the current path, so leftovers would be filled too. The layout's
    // path starts at the current point, and the ink offsets assume that is the origin.
    cairo_new_path(cr);
    cairo_move_to(cr, 0, 0);
    pango_cairo_layout_path(cr, layout.get());
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
    cairo_fill(cr);
    cairo_restore(cr);
}

Picture IconGlyph::picture(const std::string& name, platform::Size size, char32_t codepoint, platform::Rect box,
                           platform::Color color) {
    // Everything is captured by value because painting happens after this call returns; a session
    // must be alive by then.
    return {.name = name, .size = size,
            .paint = [=](platform::GraphicsContext& ctx) { draw(ctx, codepoint, box, color); }};
}

}  // namespace imagegen
