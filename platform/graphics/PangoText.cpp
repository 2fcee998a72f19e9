/*
 * Lays out text with Pango in order to measure it, draw it through cairo, or describe it line by
 * line. Each of these makes a context from one shared font map, has `buildLayout` turn the text
 * and style into a layout, and then reads the layout's lines. Measuring and drawing pick their
 * lines with `shownLines` and size them with `extentOf`, while `frame` keeps all lines and adds
 * their clusters in UTF-16 units. The font map is shared between threads, so one mutex is held for
 * as long as Pango objects are in use. The measurer class at the end forwards to these functions.
 */
#include "platform/graphics/PangoText.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>

namespace platform {
namespace {

// Every font description asks for this family, whatever family the caller's Font names; that name
// is only searched for a bold hint in `describe`.
constexpr const char* kFamily = "WenQuanYi Micro Hei";

// The first lock constructs the mutex before `fontMap` registers its exit handler. Exit runs these
// in reverse order, so the handler can still lock it.
std::mutex& engineMutex() {
    static std::mutex m;
    return m;
}

// Returns a reference to the pointer so that `fontMap` and `releaseFontMap` can assign it. Null
// means no map exists; read and write it under the lock.
PangoFontMap*& sharedMap() {
    static PangoFontMap* map = nullptr;
    return map;
}

// Fontconfig keeps its configuration until told to let go: at exit the map and the configuration
// are released, so that leak checks see nothing of them.
void releaseFontMap() {
    std::lock_guard<std::mutex> lock(engineMutex());
    if (!sharedMap()) return;
    // The map goes first because its fonts use Fontconfig's data, which FcFini then frees. The
    // pointer is cleared so that a later `fontMap` call makes a new map rather than returning a
    // dead one.
    g_object_unref(sharedMap());
    sharedMap() = nullptr;
    FcFini();
}

// One font map for every thread (the engine's default is one per thread); call under the lock.
PangoFontMap* fontMap() {
    if (!sharedMap()) {
        sharedMap() = pango_cairo_font_map_new();
        // A static initialiser runs once, so the handler is registered a single time even if the
        // map is made again.
        static const bool registered = (std::atexit(releaseFontMap), true);
        (void)registered;
    }
    return sharedMap();
}

// Unhinted metrics and outlines: sizes scale linearly with the drawing scale.
void useUnhintedFonts(PangoContext* context) {
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    // The context keeps its own copy, so the options can be destroyed right after.
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
}

// The caller owns the result and must free it with pango_font_description_free.
PangoFontDescription* describe(const Font& font) {
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, kFamily);
    // An absolute size is not converted from points by a screen resolution. Sizes below 1 act as
    // 1, and a size of 17 is passed as 17 × 1024 = 17408.
    pango_font_description_set_absolute_size(d, std::max(1.0, font.size) * PANGO_SCALE);
    // A family name containing "Bold" or "bold" gives bold even if the weight says medium, so
    // "Semibold" counts as bold too.
    bool boldName = font.family.find("Bold") != std::string::npos || font.family.find("bold") != std::string::npos;
    PangoWeight weight = font.weight == Font::Weight::Bold || boldName ? PANGO_WEIGHT_BOLD
                         : font.weight == Font::Weight::Medium     ? PANGO_WEIGHT_MEDIUM
                                                                   : PANGO_WEIGHT_NORMAL;
    pango_font_description_set_weight(d, weight);
    return d;
}

// Maps [0, 1] to Pango's 16-bit channels, clamping what lies outside: 0.5 becomes 32768.
std::uint16_t channel16(double v) { return static_cast<std::uint16_t>(std::lround(std::clamp(v, 0.0, 1.0) * 65535)); }

struct LayoutDeleter {
    void operator()(PangoLayout* l) const { g_object_unref(l); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, LayoutDeleter>;

// The layout of the text in the box; `forDrawing` adds the truncation of what does not fit.
LayoutPtr buildLayout(PangoContext* context, const std::string& input, const Font& font, Size box,
                      const TextStyle& style, bool forDrawing) {
    LayoutPtr layout(pango_layout_new(context));
    // Pango needs valid UTF-8, so other input is decoded and encoded again. Given a length, the
    // check also refuses a NUL byte, and such text takes the same path.
    bool valid = g_utf8_validate(input.data(), static_cast<gssize>(input.size()), nullptr);
    std::string text = valid ? input : encodeUtf8(decodeUtf8(input));
    // Pango copies the text, so the local string may go at return while the layout lives on.
    pango_layout_set_text(layout.get(), text.data(), static_cast<int>(text.size()));
    PangoFontDescription* d = describe(font);
    pango_layout_set_font_description(layout.get(), d);
    pango_font_description_free(d);

    bool singleLine = style.numberOfLines == 1 || style.wrap == TextStyle::Wrap::None;
    bool truncates = forDrawing && style.truncation != TextStyle::Truncation::None;
    // Without a width the layout doesn't wrap, which keeps single-line text on one line;
    // `extentOf` caps its width afterwards. Truncation needs the width in any case, to know where
    // to cut.
    if (box.width > 0 && (!singleLine || truncates)) {
        pango_layout_set_width(layout.get(), static_cast<int>(box.width * PANGO_SCALE));
        pango_layout_set_wrap(layout.get(), style.wrap == TextStyle::Wrap::Char ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
    }
    if (truncates && box.width > 0) {
        PangoEllipsizeMode mode = style.truncation == TextStyle::Truncation::Head     ? PANGO_ELLIPSIZE_START
                                  : style.truncation == TextStyle::Truncation::Middle ? PANGO_ELLIPSIZE_MIDDLE
                                                                                      : PANGO_ELLIPSIZE_END;
        pango_layout_set_ellipsize(layout.get(), mode);
        // A negative height is a number of lines per paragraph, a positive one a total height in
        // Pango units. With `numberOfLines` 3 each paragraph may have three lines before the
        // ellipsis, and `shownLines` then limits the total.
        if (singleLine) pango_layout_set_height(layout.get(), -1);
        else if (style.numberOfLines > 0) pango_layout_set_height(layout.get(), -style.numberOfLines);
        else if (box.height > 0) pango_layout_set_height(layout.get(), static_cast<int>(box.height * PANGO_SCALE));
    }
    pango_layout_set_spacing(layout.get(), static_cast<int>(std::lround(style.lineSpacing * PANGO_SCALE)));
    PangoAlignment align = style.alignment == TextStyle::Alignment::Center  ? PANGO_ALIGN_CENTER
                           : style.alignment == TextStyle::Alignment::Right ? PANGO_ALIGN_RIGHT
                                                                            : PANGO_ALIGN_LEFT;
    pango_layout_set_alignment(layout.get(), align);
    // Justified text has left alignment from above, which places the lines that are not stretched.
    pango_layout_set_justify(layout.get(), style.alignment == TextStyle::Alignment::Justified);

    // Runs count bytes of the input, and encoding it again here can shift those positions, so they
    // are applied to valid input only.
    if (valid && !style.runs.empty()) {
        PangoAttrList* list = pango_attr_list_new();
        for (const TextRun& run : style.runs) {
            if (run.start >= text.size() || run.length == 0) continue;
            auto start = static_cast<guint>(run.start);
            // A run reaching past the end is cut there: start 8 and length 5 in a 10-byte text end
            // at 10.
            auto end = static_cast<guint>(std::min(text.size(), run.start + run.length));
            // The range is set before the insertion because the list is ordered by start index.
            // The list then owns the attribute.
            auto add = [&](PangoAttribute* a) {
                a->start_index = start;
                a->end_index = end;
                pango_attr_list_insert(list, a);
            };
            if (run.font) {
                PangoFontDescription* rd = describe(*run.font);
                // The attribute copies the description, so ours is freed here.
                add(pango_attr_font_desc_new(rd));
                pango_font_description_free(rd);
            }
            if (run.color) {
                add(pango_attr_foreground_new(channel16(run.color->red), channel16(run.color->green),
                                              channel16(run.color->blue)));
                // Pango's renderer reads an alpha of 0 as not set, which would draw a fully
                // transparent run in the text's own alpha. 1 of 65535 is the nearest value that
                // counts.
                add(pango_attr_foreground_alpha_new(std::max<std::uint16_t>(1, channel16(run.color->alpha))));
            }
        }
        pango_layout_set_attributes(layout.get(), list);
        // The layout holds its own reference to the list.
        pango_attr_list_unref(list);
    }
    return layout;
}

// A line's place in points, measured from the layout's top left corner. `line` belongs to the
// layout and is valid only while the layout lives.
struct LineBox {
    PangoLayoutLine* line;
    double x, top, bottom, baseline, width;
};

// The lines shown: at most `numberOfLines`, and those that fit the box's height (at least one).
std::vector<LineBox> shownLines(PangoLayout* layout, Size box, const TextStyle& style) {
    std::vector<LineBox> lines;
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    do {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
        PangoRectangle own;
        // These extents are relative to the line's own origin. Taking their x from the one in the
        // layout gives the x at which drawing must put that origin, with the alignment included.
        pango_layout_line_get_extents(line, nullptr, &own);
        LineBox b{line,
                  double(logical.x - own.x) / PANGO_SCALE,
                  double(logical.y) / PANGO_SCALE,
                  double(logical.y + logical.height) / PANGO_SCALE,
                  double(pango_layout_iter_get_baseline(iter)) / PANGO_SCALE,
                  double(logical.width) / PANGO_SCALE};
        // Tested before the line is added: with a limit of 2, the third line ends the loop.
        if (style.numberOfLines > 0 && static_cast<int>(lines.size()) >= style.numberOfLines) break;
        // The first line is kept however tall it is. The 0.01 absorbs rounding: in a box 40 high,
        // a bottom at 40.005 still fits and one at 40.02 doesn't.
        if (box.height > 0 && !lines.empty() && b.bottom > box.height + 0.01) break;
        lines.push_back(b);
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    return lines;
}

// Takes the widest line, capped at the box's width if it has one: lines of 80 and 120 in a box of
// 100 give 100. The height is not capped, so a single line too tall for the box reports its full
// height.
Size extentOf(const std::vector<LineBox>& lines, Size box) {
    if (lines.empty()) return {0, 0};
    double width = 0;
    for (const auto& l : lines) width = std::max(width, l.width);
    if (box.width > 0) width = std::min(width, box.width);
    return {width, lines.back().bottom - lines.front().top};
}

}  // namespace

const char* PangoText::familyName() { return kFamily; }

// Pango substitutes another font when a family is missing, so a successful load proves nothing.
// The loaded font is asked for its family, and that name is compared.
bool PangoText::fontAvailable() {
    std::lock_guard<std::mutex> lock(engineMutex());
    PangoContext* context = pango_font_map_create_context(fontMap());
    PangoFontDescription* d = describe(Font::systemFontOfSize(17));
    PangoFont* loaded = pango_context_load_font(context, d);
    bool found = false;
    if (loaded) {
        PangoFontDescription* got = pango_font_describe(loaded);
        const char* family = pango_font_description_get_family(got);
        found = family && std::string(family) == kFamily;
        // Frees the family string as well, hence after the comparison.
        pango_font_description_free(got);
        g_object_unref(loaded);
    }
    pango_font_description_free(d);
    g_object_unref(context);
    return found;
}

// Measures without truncation, so the text is wrapped whole and then limited by `shownLines`.
// Empty text returns 0 × 0 without touching the engine.
Size PangoText::measure(const std::string& text, const Font& font, Size box, const TextStyle& style) {
    if (text.empty()) return {0, 0};
    std::lock_guard<std::mutex> lock(engineMutex());
    PangoContext* context = pango_font_map_create_context(fontMap());
    useUnhintedFonts(context);
    Size size;
    {
        // The inner scope releases the layout before the context is let go.
        LayoutPtr layout = buildLayout(context, text, font, box, style, false);
        size = extentOf(shownLines(layout.get(), box, style), box);
    }
    g_object_unref(context);
    return size;
}

// Draws the shown lines from the box's top left corner and returns the size they take. Nothing is
// clipped here, so a first line taller than the box runs past it.
Size PangoText::draw(cairo_t* cr, const std::string& text, const Font& font, const Color& color, const Rect& box,
                     const TextStyle& style) {
    if (text.empty() || !cr) return {0, 0};
    std::lock_guard<std::mutex> lock(engineMutex());
    // The lines are laid out in points, exactly as measuring lays them out, whatever the drawing's
    // scale: the context is not matched to the cairo transform, whose scale would change the heights
    // of lines (an empty line's most of all) and so place the text elsewhere than it was measured.
    PangoContext* context = pango_font_map_create_context(fontMap());
    useUnhintedFonts(context);
    LayoutPtr layout = buildLayout(context, text, font, box.size, style, true);
    std::vector<LineBox> lines = shownLines(layout.get(), box.size, style);
    cairo_save(cr);
    // The colour for text without a colour of its own; a run's foreground attribute replaces it
    // for that stretch.
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
    for (const LineBox& l : lines) {
        // Pango draws a line from the left end of its baseline. Subtracting the first line's top
        // puts that top on the box's edge: with the box at y 10, a top of 0 and a baseline of 15,
        // the line is drawn at 25.
        cairo_move_to(cr, box.x() + l.x, box.y() + l.baseline - lines.front().top);
        pango_cairo_show_layout_line(cr, l.line);
    }
    cairo_restore(cr);
    Size size = extentOf(lines, box.size);
    // From here on the `line` pointers in `lines` are dead.
    layout.reset();
    g_object_unref(context);
    return size;
}

namespace {

// The UTF-16 position of every byte offset that starts a character (and of the end).
std::vector<std::size_t> utf16Positions(const std::string& text) {
    // Has one entry per byte plus one for the end, so that byte indexes from Pango can be looked
    // up directly. For a text of 1-, 3- and 4-byte characters, the characters start at 0, 1 and 2
    // and the end is 4.
    std::vector<std::size_t> at(text.size() + 1, 0);
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        at[i] = units;
        // Continuation bytes add nothing. A lead byte from 0xF0 on starts a 4-byte character,
        // which takes a surrogate pair in UTF-16.
        if ((c & 0xC0) != 0x80) units += c >= 0xF0 ? 2 : 1;
    }
    at[text.size()] = units;
    return at;
}

// The line's clusters: the stretches between the cursor positions the engine allows, so that a
// surrogate pair, a character with its marks or an emoji sequence is never split. `charIndex` is
// the character number of the line's first byte.
std::vector<TextFrame::Cluster> clustersOf(PangoLayoutLine* line, const std::string& text, long charIndex,
                                           const PangoLogAttr* attrs, int attrCount,
                                           const std::vector<std::size_t>& units) {
    const int start = line->start_index, end = line->start_index + line->length;
    // Byte offsets of the cluster edges, from the line's start to its end. An empty line has just
    // the one edge and so yields no clusters.
    std::vector<int> bounds{start};
    long ci = charIndex;
    for (int b = start; b < end;) {
        b = static_cast<int>(g_utf8_next_char(text.data() + b) - text.data());
        ++ci;
        // `attrs` is indexed by character and `b` by byte, so the two advance together. The line's
        // end is an edge whatever the attributes say.
        if (b >= end || (ci < attrCount && attrs[ci].is_cursor_position)) bounds.push_back(std::min(b, end));
    }
    std::vector<TextFrame::Cluster> clusters;
    for (std::size_t k = 0; k + 1 < bounds.size(); ++k) {
        int x0 = 0, x1 = 0;
        pango_layout_line_index_to_x(line, bounds[k], FALSE, &x0);
        // The last edge lies past the line's text, so its x is read as the trailing edge of the
        // last cluster instead.
        if (bounds[k + 1] < end) pango_layout_line_index_to_x(line, bounds[k + 1], FALSE, &x1);
        else pango_layout_line_index_to_x(line, bounds[k], TRUE, &x1);
        clusters.push_back({units[static_cast<std::size_t>(bounds[k])],
                            units[static_cast<std::size_t>(bounds[k + 1])] - units[static_cast<std::size_t>(bounds[k])],
                            double(x0) / PANGO_SCALE, double(x1 - x0) / PANGO_SCALE});
    }
    return clusters;
}

}  // namespace

TextFrame PangoText::frame(const std::string& input, const Font& font, double width, const TextStyle& style) {
    if (input.empty()) return {};
    bool valid = g_utf8_validate(input.data(), static_cast<gssize>(input.size()), nullptr);
    // Repaired before anything else, so that Pango's byte indexes, the `units` table and the text
    // kept in the frame all refer to the same bytes.
    std::string text = valid ? input : encodeUtf8(decodeUtf8(input));
    std::vector<std::size_t> units = utf16Positions(text);
    std::vector<TextFrame::Line> lines;
    std::lock_guard<std::mutex> lock(engineMutex());
    PangoContext* context = pango_font_map_create_context(fontMap());
    useUnhintedFonts(context);
    {
        // A box height of 0 sets no limit, and the loop below keeps every line. Here
        // `numberOfLines` matters only when it is 1, which turns wrapping off.
        LayoutPtr layout = buildLayout(context, text, font, {width, 0}, style, false);
        int attrCount = 0;
        // Owned by the layout: one entry per character and one for the position after the last.
        const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(layout.get(), &attrCount);
        PangoLayoutIter* iter = pango_layout_get_iter(layout.get());
        long charIndex = 0;
        int charByte = 0;
        do {
            PangoRectangle logical;
            pango_layout_iter_get_line_extents(iter, nullptr, &logical);
            PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
            // Counts on from the previous line's start instead of from the beginning of the text,
            // and so also takes in line breaks, which belong to no line. In "ab\ncd" the second
            // line starts at character 3.
            charIndex += g_utf8_pointer_to_offset(text.data() + charByte, text.data() + line->start_index);
            charByte = line->start_index;
            const double baseline = double(pango_layout_iter_get_baseline(iter)) / PANGO_SCALE;
            TextFrame::Line l;
            l.origin = {double(logical.x) / PANGO_SCALE, baseline};
            l.width = double(logical.width) / PANGO_SCALE;
            // Ascent and descent split the logical height at the baseline: a top of 20, a height
            // of 20 and a baseline of 35 give 15 and 5.
            l.ascent = baseline - double(logical.y) / PANGO_SCALE;
            l.descent = double(logical.y + logical.height) / PANGO_SCALE - baseline;
            const auto first = static_cast<std::size_t>(line->start_index);
            l.location = units[first];
            // The line break is not counted, so locations can leave gaps: "ab\ncd" gives lines at
            // 0 and 3, each of length 2.
            l.length = units[first + static_cast<std::size_t>(line->length)] - l.location;
            l.clusters = clustersOf(line, text, charIndex, attrs, attrCount, units);
            lines.push_back(std::move(l));
        } while (pango_layout_iter_next_line(iter));
        pango_layout_iter_free(iter);
    }
    g_object_unref(context);
    // The text is moved only now, after all lines and clusters have been read from it.
    return TextFrame(std::move(text), font, style, width, std::move(lines));
}

TextFrame PangoTextMeasurer::layoutFrame(const std::string& text, const Font& font, double width,
                                         const TextStyle& style) const {
    return PangoText::frame(text, font, width, style);
}

// Only the line spacing and the line limit are carried over; wrapping, alignment and truncation
// keep the TextStyle defaults. Text drawn with another wrap mode can therefore take a different
// size.
Size PangoTextMeasurer::measure(const std::string& text, const Font& font, Size box, const Options& options) const {
    TextStyle style;
    style.lineSpacing = options.lineSpacing;
    style.numberOfLines = options.numberOfLines;
    return PangoText::measure(text, font, box, style);
}

std::shared_ptr<const TextMeasurer> PangoTextMeasurer::make() { return std::make_shared<PangoTextMeasurer>(); }

void PangoTextMeasurer::install() { TextMeasurer::setShared(make()); }

}  // namespace platform
