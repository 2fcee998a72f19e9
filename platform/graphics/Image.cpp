/*
 * Implements pictures as cheap values: a shared cairo surface plus metadata. Pixels are written
 * only while a picture is being made, and the with… methods copy the value and change one field,
 * so copies can share a surface. Pictures by name come from one process-wide loader guarded by a
 * mutex.
 */
#include "platform/graphics/Image.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/graphics/PixelMemory.h"

namespace platform {
namespace {

// Takes over the caller's reference without adding one; the last Image sharing the surface
// releases it.
std::shared_ptr<cairo_surface_t> adopt(cairo_surface_t* surface) {
    return std::shared_ptr<cairo_surface_t>(surface, [](cairo_surface_t* s) { cairo_surface_destroy(s); });
}

int pixelsFor(double points, double scale) {
    // Rounds to the nearest pixel, unlike GraphicsContext, which rounds up: 10.1 points at scale 3
    // make 30 pixels. A negative size gives 0.
    return std::max(0, static_cast<int>(std::lround(points * scale)));
}

std::mutex& loaderMutex() {
    // Made on first use, so a loader can be installed even while other static objects are being
    // initialised.
    static std::mutex m;
    return m;
}

std::function<Image(const std::string&)>& loader() {
    static std::function<Image(const std::string&)> current;
    return current;
}

}  // namespace

Image Image::blank(Size size, double scale) {
    if (scale <= 0) scale = 1.0;
    int w = pixelsFor(size.width, scale), h = pixelsFor(size.height, scale);
    cairo_surface_t* s = createPixelSurface(w, h);
    if (!s) return {};
    Image image;
    image.pixels_ = adopt(s);
    // The size asked for is kept, not the one the rounded pixels would give.
    image.size_ = size;
    image.scale_ = scale;
    return image;
}

Image Image::filled(const Color& color, Size size, double scale) {
    Image image = blank(size, scale);
    if (image.isNull()) return image;
    cairo_t* cr = cairo_create(image.pixels_.get());
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(image.pixels_.get());
    return image;
}

Image Image::fromSurface(cairo_surface_t* surface, double scale) {
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return {};
    if (scale <= 0) scale = 1.0;
    Image image;
    // Adds a reference: the caller must still release its own, and whatever it later draws on the
    // surface shows in this picture.
    image.pixels_ = adopt(cairo_surface_reference(surface));
    image.scale_ = scale;
    image.size_ = {cairo_image_surface_get_width(surface) / scale, cairo_image_surface_get_height(surface) / scale};
    return image;
}

Image Image::named(const std::string& name) {
    std::function<Image(const std::string&)> load;
    {
        std::lock_guard<std::mutex> lock(loaderMutex());
        // Copied under the lock and called outside it, so a slow load blocks nobody, a loader may
        // itself call named(), and replacing the loader can't destroy one that is running.
        load = loader();
    }
    if (!load || name.empty()) return {};
    Image image = load(name);
    if (image.isNull()) return image;
    return image.withName(name);
}

void Image::setNamedLoader(std::function<Image(const std::string&)> newLoader) {
    std::lock_guard<std::mutex> lock(loaderMutex());
    loader() = std::move(newLoader);
}

int Image::pixelWidth() const { return pixels_ ? cairo_image_surface_get_width(pixels_.get()) : 0; }
int Image::pixelHeight() const { return pixels_ ? cairo_image_surface_get_height(pixels_.get()) : 0; }

Color Image::colorAt(int px, int py) const {
    if (!pixels_ || px < 0 || py < 0 || px >= pixelWidth() || py >= pixelHeight()) return Color::clear();
    cairo_surface_t* s = pixels_.get();
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    // Each pixel is a 32-bit word in the machine's byte order, alpha in the top byte, then red,
    // green and blue.
    std::uint32_t v = *reinterpret_cast<const std::uint32_t*>(data + py * stride + px * 4);
    double a = ((v >> 24) & 0xFF) / 255.0;
    if (a <= 0) return Color::clear();
    // Undoes the premultiplication: red stored as 64 with alpha 128 gives 0.5. The cap at 1
    // catches a channel stored above its alpha.
    auto channel = [&](int shift) { return std::min(1.0, ((v >> shift) & 0xFF) / 255.0 / a); };
    return {channel(16), channel(8), channel(0), a};
}

cairo_surface_t* Image::cairoSurface() const { return pixels_.get(); }

Image Image::copy() const {
    if (isNull()) return *this;
    Image out = blank(size_, scale_);
    if (out.isNull()) return out;
    cairo_t* cr = cairo_create(out.pixels_.get());
    // Replaces the pixels, transparency included, rather than blending them.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, pixels_.get(), 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    out.name_ = name_;
    out.renderingMode_ = renderingMode_;
    out.capInsets_ = capInsets_;
    return out;
}

Image Image::withName(std::string name) const {
    Image out = *this;
    out.name_ = std::move(name);
    return out;
}

Image Image::withOpaque(bool opaque) const {
    Image out = *this;
    // The caller's word is taken without looking at the pixels, but the null picture never counts
    // as opaque.
    out.opaque_ = opaque && !isNull();
    return out;
}

Image Image::withRenderingMode(RenderingMode mode) const {
    Image out = *this;
    out.renderingMode_ = mode;
    return out;
}

Image Image::resizableWithCapInsets(const EdgeInsets& insets) const {
    Image out = *this;
    // Insets are in points; GraphicsContext::drawImage turns them into pixels with the picture's
    // scale.
    out.capInsets_ = insets;
    return out;
}

bool Image::sameAs(const Image& other) const {
    // Compares which surface is shared, not its contents, so a copy() with equal pixels is not the
    // same.
    return pixels_ == other.pixels_ && size_ == other.size_ && scale_ == other.scale_ && name_ == other.name_ &&
           renderingMode_ == other.renderingMode_ && capInsets_ == other.capInsets_;
}

}  // namespace platform
