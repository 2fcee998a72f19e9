/*
 * Draws shapes, text and pictures in points onto a bitmap of its own through one cairo context.
 * The constructor makes the surface and a base scale; if either size or memory fails, the context
 * stays null and the drawing calls do nothing. Transform, clip, line style and blend mode live in
 * cairo's state, while the opacity is kept here and multiplied into colours and pictures as they
 * are drawn. Saves and restores, like the begin and end of layers, must therefore be paired and
 * properly nested. A finished drawing leaves through image(), which copies the pixels.
 */
#include "platform/graphics/GraphicsContext.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/graphics/PangoText.h"
#include "platform/graphics/PixelMemory.h"

namespace platform {
namespace {

// The limit for each side in pixels, not for their product.
constexpr double kMaxPixels = 16384.0;

}  // namespace

// A fraction of a pixel is rounded up so that nothing is cut off: 33.3 points at scale 3 are 99.9,
// so 100 pixels. The 1e-6 keeps rounding noise from adding a pixel: 20.0000000001 stays 20.
GraphicsContext::GraphicsContext(Size size, bool opaque, double scale) : size_(size), scale_(scale > 0 ? scale : 1.0) {
    double w = std::ceil(size.width * scale_ - 1e-6), h = std::ceil(size.height * scale_ - 1e-6);
    // Written as a negated test so that a NaN size, for which every comparison is false, is
    // refused too.
    if (!(w >= 1 && h >= 1 && w <= kMaxPixels && h <= kMaxPixels)) return;
    surface_ = createPixelSurface(static_cast<int>(w), static_cast<int>(h), opaque);
    if (!surface_) return;
    cr_ = cairo_create(surface_);
    cairo_scale(cr_, scale_, scale_);
}

GraphicsContext::~GraphicsContext() {
    if (cr_) cairo_destroy(cr_);
    if (surface_) cairo_surface_destroy(surface_);
}

// cairo's saved state knows nothing of alpha_, so it goes onto a stack that grows and shrinks in
// step with cairo's.
void GraphicsContext::saveState() {
    if (!cr_) return;
    cairo_save(cr_);
    savedAlpha_.push_back(alpha_);
}

void GraphicsContext::restoreState() {
    // A restore without a save is dropped here, since cairo would answer it with an error state
    // that stops all later drawing on the context.
    if (!cr_ || savedAlpha_.empty()) return;
    cairo_restore(cr_);
    alpha_ = savedAlpha_.back();
    savedAlpha_.pop_back();
}

void GraphicsContext::translate(double x, double y) {
    if (cr_) cairo_translate(cr_, x, y);
}

void GraphicsContext::scaleBy(double sx, double sy) {
    // A zero factor makes the matrix impossible to invert, which puts the cairo context into a
    // lasting error state.
    if (cr_ && sx != 0 && sy != 0) cairo_scale(cr_, sx, sy);
}

void GraphicsContext::rotate(double angle) {
    if (cr_) cairo_rotate(cr_, angle);
}

void GraphicsContext::concat(const AffineTransform& t) {
    if (!cr_) return;
    // The determinant is the factor by which areas change: scaling both axes by 1e-7 gives 1e-14
    // and is ignored, by 0.001 gives 1e-6 and is applied.
    if (std::fabs(t.a * t.d - t.b * t.c) < 1e-12) return;  // a degenerate transform would break the context
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    // Later points go through t first and then through the transform already in place.
    cairo_transform(cr_, &m);
}

// Replaces the opacity rather than multiplying it: 0.5 set twice is still 0.5.
void GraphicsContext::setAlpha(double alpha) { alpha_ = std::clamp(alpha, 0.0, 1.0); }

void GraphicsContext::beginTransparencyLayer(double alpha) {
    if (!cr_) return;
    // Drawing now goes to a temporary surface, and cairo saves its state. alpha_ is left alone, so
    // it still applies inside the layer: 0.5 there in a layer of 0.5 shows at 0.25.
    cairo_push_group(cr_);
    layerAlpha_.push_back(std::clamp(alpha, 0.0, 1.0));
}

void GraphicsContext::endTransparencyLayer() {
    if (!cr_ || layerAlpha_.empty()) return;
    // Popping also brings back the clip, transform and blend mode from before the layer, and the
    // paint below obeys them. States saved inside the layer must be restored before this.
    cairo_pop_group_to_source(cr_);
    cairo_paint_with_alpha(cr_, layerAlpha_.back());
    layerAlpha_.pop_back();
}

void GraphicsContext::setLineCap(LineCap cap) {
    if (!cr_) return;
    cairo_set_line_cap(cr_, cap == LineCap::Round    ? CAIRO_LINE_CAP_ROUND
                            : cap == LineCap::Square ? CAIRO_LINE_CAP_SQUARE
                                                     : CAIRO_LINE_CAP_BUTT);
}

void GraphicsContext::setLineJoin(LineJoin join) {
    if (!cr_) return;
    cairo_set_line_join(cr_, join == LineJoin::Round   ? CAIRO_LINE_JOIN_ROUND
                             : join == LineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                       : CAIRO_LINE_JOIN_MITER);
}

void GraphicsContext::setBlendMode(BlendMode mode) {
    if (cr_) cairo_set_operator(cr_, mode == BlendMode::Clear ? CAIRO_OPERATOR_CLEAR : CAIRO_OPERATOR_OVER);
}

GraphicsContext::BlendMode GraphicsContext::blendMode() const {
    // Read back from cairo instead of a field, so it follows saveState and restoreState by itself.
    return cr_ && cairo_get_operator(cr_) == CAIRO_OPERATOR_CLEAR ? BlendMode::Clear : BlendMode::Normal;
}

bool GraphicsContext::paints(const Color& color) const {
    // While clearing, the colour doesn't matter, so even a clear one erases the shape.
    return blendMode() == BlendMode::Clear || !color.isClear();
}

void GraphicsContext::setSource(const Color& color) {
    cairo_set_source_rgba(cr_, color.red, color.green, color.blue, color.alpha * alpha_);
}

void GraphicsContext::addPath(const BezierPath& path) {
    // cairo keeps a current path between calls; without this, leftovers would join the new shape.
    cairo_new_path(cr_);
    for (const auto& e : path.elements()) {
        switch (e.kind) {
            case BezierPath::Element::Kind::Move: cairo_move_to(cr_, e.p1.x, e.p1.y); break;
            case BezierPath::Element::Kind::Line: cairo_line_to(cr_, e.p1.x, e.p1.y); break;
            case BezierPath::Element::Kind::Curve:
                cairo_curve_to(cr_, e.p1.x, e.p1.y, e.p2.x, e.p2.y, e.p3.x, e.p3.y);
                break;
            case BezierPath::Element::Kind::Close: cairo_close_path(cr_); break;
        }
    }
}

void GraphicsContext::fillRect(const Rect& r, const Color& color) {
    if (!cr_ || r.isEmpty() || !paints(color)) return;
    cairo_new_path(cr_);
    cairo_rectangle(cr_, r.x(), r.y(), r.width(), r.height());
    setSource(color);
    cairo_fill(cr_);
}

void GraphicsContext::fillPath(const BezierPath& path, const Color& color) {
    if (!cr_ || path.isEmpty() || !paints(color)) return;
    addPath(path);
    setSource(color);
    cairo_fill(cr_);
}

void GraphicsContext::strokePath(const BezierPath& path, const Color& color, double lineWidth) {
    if (!cr_ || path.isEmpty() || !paints(color) || lineWidth <= 0) return;
    addPath(path);
    setSource(color);
    cairo_set_line_width(cr_, lineWidth);
    cairo_stroke(cr_);
}

void GraphicsContext::strokeInsideRoundedRect(const Rect& r, double radius, const Color& color, double lineWidth) {
    if (!cr_ || r.isEmpty() || color.isClear() || lineWidth <= 0) return;
    // The stroke straddles its path, so the path moves in by half the width. With 100 × 40, radius
    // 8 and width 2, a 98 × 38 path of radius 7 puts the outer edge back on the rectangle. A width
    // beyond the shorter side is cut to that side.
    double half = std::min({lineWidth, r.width(), r.height()}) / 2;
    Rect inner = r.insetBy(half, half);
    strokePath(BezierPath::roundedRect(inner, std::max(0.0, radius - half)), color, half * 2);
}

// Clips only ever shrink, each intersecting the last; restoreState is the way back. An empty
// rectangle hides all later drawing, and a negative side counts as zero because cairo would extend
// it the other way.
void GraphicsContext::clipToRect(const Rect& r) {
    if (!cr_) return;
    cairo_new_path(cr_);
    cairo_rectangle(cr_, r.x(), r.y(), std::max(0.0, r.width()), std::max(0.0, r.height()));
    cairo_clip(cr_);
}

void GraphicsContext::clipToPath(const BezierPath& path) {
    if (!cr_) return;
    addPath(path);
    cairo_clip(cr_);
}

void GraphicsContext::clipToRoundedRect(const Rect& r, double radius) {
    if (radius <= 0) clipToRect(r);
    else clipToPath(BezierPath::roundedRect(r, radius));
}

void GraphicsContext::drawImage(const Image& image, const Rect& r, const Color& tint) {
    if (!cr_ || image.isNull() || r.isEmpty() || image.pixelWidth() == 0 || image.pixelHeight() == 0) return;
    const bool templated = image.renderingMode() == Image::RenderingMode::AlwaysTemplate && !tint.isClear();
    const Color* mask = templated ? &tint : nullptr;
    const EdgeInsets& caps = image.capInsets();
    const double pw = image.pixelWidth(), ph = image.pixelHeight();
    if (caps == EdgeInsets{}) {
        drawImagePart(image, {0, 0, pw, ph}, r, mask);
        return;
    }
    // Nine parts: the corners keep their size, the edges stretch one way, the middle both ways. Caps
    // wider than the rectangle shrink together.
    auto edges = [](double capA, double capB, double pixels, double scale, double from, double length,
                    double (&src)[4], double (&dst)[4]) {
        // Caps are points, the source cuts pixels. 40 pixels at scale 2 with caps of 6 cut at 0,
        // 12, 28, 40; drawn from 10 over 100 points they land at 10, 16, 104, 110. Over 9 points,
        // k is 0.75 and both inner cuts meet at 14.5, leaving no middle.
        const double a = std::clamp(std::round(capA * scale), 0.0, pixels);
        const double b = std::clamp(std::round(capB * scale), 0.0, pixels - a);
        src[0] = 0, src[1] = a, src[2] = pixels - b, src[3] = pixels;
        const double caps = capA + capB;
        const double k = caps > length ? length / caps : 1.0;
        dst[0] = from, dst[1] = from + capA * k, dst[2] = from + length - capB * k, dst[3] = from + length;
    };
    double sx[4], sy[4], dx[4], dy[4];
    edges(caps.left, caps.right, pw, image.scale(), r.x(), r.width(), sx, dx);
    edges(caps.top, caps.bottom, ph, image.scale(), r.y(), r.height(), sy, dy);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const Rect source{sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]};
            const Rect dest{dx[col], dy[row], dx[col + 1] - dx[col], dy[row + 1] - dy[row]};
            // drawImagePart divides by the source size and scales by the result, so neither
            // rectangle may be empty.
            if (source.isEmpty() || dest.isEmpty()) continue;
            drawImagePart(image, source, dest, mask);
        }
    }
}

void GraphicsContext::drawImagePart(const Image& image, const Rect& source, const Rect& dest, const Color* tint) {
    cairo_surface_t* part =
        cairo_surface_create_for_rectangle(image.cairoSurface(), source.x(), source.y(), source.width(), source.height());
    cairo_save(cr_);
    cairo_translate(cr_, dest.x(), dest.y());
    // From here one unit is one source pixel: 12 pixels going into 6 points scale by 0.5.
    cairo_scale(cr_, dest.width() / source.width(), dest.height() / source.height());
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(part);
    // Edges stay sharp instead of fading into the transparency around the picture.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_new_path(cr_);
    cairo_rectangle(cr_, 0, 0, source.width(), source.height());
    // The padded pattern has no end and painting fills the whole clip, so this clip is what
    // confines the part to dest.
    cairo_clip(cr_);
    if (tint) {
        cairo_set_source_rgba(cr_, tint->red, tint->green, tint->blue, tint->alpha * alpha_);
        // Only the picture's alpha counts here; its own colours are replaced by the tint.
        cairo_mask(cr_, pattern);
    } else {
        cairo_set_source(cr_, pattern);
        cairo_paint_with_alpha(cr_, alpha_);
    }
    cairo_pattern_destroy(pattern);
    cairo_restore(cr_);
    cairo_surface_destroy(part);
}

Size GraphicsContext::drawText(const std::string& text, const Font& font, const Color& color, const Rect& box,
                               const TextStyle& style) {
    if (!cr_) return {0, 0};
    // The opacity travels inside the colour, as PangoText is given the cairo context but not
    // alpha_.
    return PangoText::draw(cr_, text, font, color.withAlpha(color.alpha * alpha_), box, style);
}

// A layer still open is missing from the result, as its drawing isn't on surface_ yet. The size
// comes from whole pixels, so 33.3 points at scale 3 come back as 33.33.
Image GraphicsContext::image() const {
    if (!surface_) return {};
    cairo_surface_flush(surface_);
    // A copy of its own: later drawing must not change the picture handed out.
    cairo_surface_t* copy =
        createPixelSurface(cairo_image_surface_get_width(surface_), cairo_image_surface_get_height(surface_));
    if (!copy) return {};
    cairo_t* cr = cairo_create(copy);
    if (cairo_image_surface_get_format(surface_) == CAIRO_FORMAT_RGB24) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
    }
    cairo_set_source_surface(cr, surface_, 0, 0);
    // Copies alpha as it is instead of blending it over the new surface.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    Image out = Image::fromSurface(copy, scale_);
    // The picture holds its own reference, so this leaves it the sole owner.
    cairo_surface_destroy(copy);
    return out;
}

}  // namespace platform
