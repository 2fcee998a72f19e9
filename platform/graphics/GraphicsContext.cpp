#include "platform/graphics/GraphicsContext.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/graphics/PangoText.h"

namespace platform {
namespace {

constexpr double kMaxPixels = 16384.0;

}  // namespace

GraphicsContext::GraphicsContext(Size size, bool opaque, double scale) : size_(size), scale_(scale > 0 ? scale : 1.0) {
    double w = std::ceil(size.width * scale_ - 1e-6), h = std::ceil(size.height * scale_ - 1e-6);
    if (!(w >= 1 && h >= 1 && w <= kMaxPixels && h <= kMaxPixels)) return;
    surface_ = cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, static_cast<int>(w),
                                          static_cast<int>(h));
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface_);
        surface_ = nullptr;
        return;
    }
    cr_ = cairo_create(surface_);
    cairo_scale(cr_, scale_, scale_);
}

GraphicsContext::~GraphicsContext() {
    if (cr_) cairo_destroy(cr_);
    if (surface_) cairo_surface_destroy(surface_);
}

void GraphicsContext::saveState() {
    if (!cr_) return;
    cairo_save(cr_);
    savedAlpha_.push_back(alpha_);
}

void GraphicsContext::restoreState() {
    if (!cr_ || savedAlpha_.empty()) return;
    cairo_restore(cr_);
    alpha_ = savedAlpha_.back();
    savedAlpha_.pop_back();
}

void GraphicsContext::translate(double x, double y) {
    if (cr_) cairo_translate(cr_, x, y);
}

void GraphicsContext::scaleBy(double sx, double sy) {
    if (cr_ && sx != 0 && sy != 0) cairo_scale(cr_, sx, sy);
}

void GraphicsContext::rotate(double angle) {
    if (cr_) cairo_rotate(cr_, angle);
}

void GraphicsContext::concat(const AffineTransform& t) {
    if (!cr_) return;
    if (std::fabs(t.a * t.d - t.b * t.c) < 1e-12) return;  // a degenerate transform would break the context
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_transform(cr_, &m);
}

void GraphicsContext::setAlpha(double alpha) { alpha_ = std::clamp(alpha, 0.0, 1.0); }

void GraphicsContext::beginTransparencyLayer(double alpha) {
    if (!cr_) return;
    cairo_push_group(cr_);
    layerAlpha_.push_back(std::clamp(alpha, 0.0, 1.0));
}

void GraphicsContext::endTransparencyLayer() {
    if (!cr_ || layerAlpha_.empty()) return;
    cairo_pop_group_to_source(cr_);
    cairo_paint_with_alpha(cr_, layerAlpha_.back());
    layerAlpha_.pop_back();
}

void GraphicsContext::setSource(const Color& color) {
    cairo_set_source_rgba(cr_, color.red, color.green, color.blue, color.alpha * alpha_);
}

void GraphicsContext::addPath(const BezierPath& path) {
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
    if (!cr_ || r.isEmpty() || color.isClear()) return;
    cairo_new_path(cr_);
    cairo_rectangle(cr_, r.x(), r.y(), r.width(), r.height());
    setSource(color);
    cairo_fill(cr_);
}

void GraphicsContext::fillPath(const BezierPath& path, const Color& color) {
    if (!cr_ || path.isEmpty() || color.isClear()) return;
    addPath(path);
    setSource(color);
    cairo_fill(cr_);
}

void GraphicsContext::strokePath(const BezierPath& path, const Color& color, double lineWidth) {
    if (!cr_ || path.isEmpty() || color.isClear() || lineWidth <= 0) return;
    addPath(path);
    setSource(color);
    cairo_set_line_width(cr_, lineWidth);
    cairo_stroke(cr_);
}

void GraphicsContext::strokeInsideRoundedRect(const Rect& r, double radius, const Color& color, double lineWidth) {
    if (!cr_ || r.isEmpty() || color.isClear() || lineWidth <= 0) return;
    double half = std::min({lineWidth, r.width(), r.height()}) / 2;
    Rect inner = r.insetBy(half, half);
    strokePath(BezierPath::roundedRect(inner, std::max(0.0, radius - half)), color, half * 2);
}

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

void GraphicsContext::drawImage(const Image& image, const Rect& r) {
    if (!cr_ || image.isNull() || r.isEmpty() || image.pixelWidth() == 0 || image.pixelHeight() == 0) return;
    cairo_save(cr_);
    cairo_translate(cr_, r.x(), r.y());
    cairo_scale(cr_, r.width() / image.pixelWidth(), r.height() / image.pixelHeight());
    cairo_set_source_surface(cr_, image.cairoSurface(), 0, 0);
    // Edges stay sharp instead of fading into the transparency around the picture.
    cairo_pattern_set_extend(cairo_get_source(cr_), CAIRO_EXTEND_PAD);
    cairo_new_path(cr_);
    cairo_rectangle(cr_, 0, 0, image.pixelWidth(), image.pixelHeight());
    cairo_clip(cr_);
    cairo_paint_with_alpha(cr_, alpha_);
    cairo_restore(cr_);
}

void GraphicsContext::drawImageMask(const Image& image, const Rect& r, const Color& color) {
    if (!cr_ || image.isNull() || r.isEmpty() || image.pixelWidth() == 0 || image.pixelHeight() == 0) return;
    cairo_save(cr_);
    cairo_translate(cr_, r.x(), r.y());
    cairo_scale(cr_, r.width() / image.pixelWidth(), r.height() / image.pixelHeight());
    cairo_new_path(cr_);
    cairo_rectangle(cr_, 0, 0, image.pixelWidth(), image.pixelHeight());
    cairo_clip(cr_);
    setSource(color);
    cairo_mask_surface(cr_, image.cairoSurface(), 0, 0);
    cairo_restore(cr_);
}

Size GraphicsContext::drawText(const std::string& text, const Font& font, const Color& color, const Rect& box,
                               const TextStyle& style) {
    if (!cr_) return {0, 0};
    return PangoText::draw(cr_, text, font, color.withAlpha(color.alpha * alpha_), box, style);
}

Image GraphicsContext::image() const {
    if (!surface_) return {};
    cairo_surface_flush(surface_);
    // A copy of its own: later drawing must not change the picture handed out.
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(surface_),
                                                       cairo_image_surface_get_height(surface_));
    cairo_t* cr = cairo_create(copy);
    if (cairo_image_surface_get_format(surface_) == CAIRO_FORMAT_RGB24) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
    }
    cairo_set_source_surface(cr, surface_, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    Image out = Image::fromSurface(copy, scale_);
    cairo_surface_destroy(copy);
    return out;
}

}  // namespace platform
