#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"

typedef struct _cairo_surface cairo_surface_t;

namespace platform {

// A picture as a value: a size in points, a scale (pixels per point) and its pixels in a cairo image
// surface (ARGB32, premultiplied). Copies share the pixels, which are never changed in place; a
// default-constructed Image is the null picture (no pixels, size 0 × 0).
class Image {
public:
    enum class RenderingMode { Automatic, AlwaysOriginal, AlwaysTemplate };

    Image() = default;

    // A picture of `size` points at `scale`, filled entirely with `color`.
    static Image filled(const Color& color, Size size, double scale = 1.0);
    // A transparent picture of `size` points at `scale`.
    static Image blank(Size size, double scale = 1.0);
    // Takes a reference to an image surface; its pixel size divided by `scale` gives the size in
    // points. A null or non-image surface gives the null picture.
    static Image fromSurface(cairo_surface_t* surface, double scale = 1.0);

    // The picture of the application's resource `name`, through the loader the image decoder installs
    // (`setNamedLoader`); the null picture when there is no loader or no such resource. The picture
    // keeps the name it was asked for.
    static Image named(const std::string& name);
    static void setNamedLoader(std::function<Image(const std::string& name)> loader);

    bool isNull() const { return !pixels_; }
    explicit operator bool() const { return !isNull(); }
    Size size() const { return size_; }
    double scale() const { return scale_; }
    int pixelWidth() const;
    int pixelHeight() const;
    // The colour of one pixel, not premultiplied; clear outside the picture.
    Color colorAt(int px, int py) const;
    // The surface holding the pixels (shared; draw into a `copy()` rather than into it).
    cairo_surface_t* cairoSurface() const;
    // A picture with pixels of its own.
    Image copy() const;

    // The resource name the picture came from, or empty.
    const std::string& name() const { return name_; }
    Image withName(std::string name) const;
    RenderingMode renderingMode() const { return renderingMode_; }
    Image withRenderingMode(RenderingMode mode) const;
    // Cap insets of a stretchable picture (zero for a plain one).
    const EdgeInsets& capInsets() const { return capInsets_; }
    Image resizableWithCapInsets(const EdgeInsets& insets) const;

    // True when no pixel can be transparent (a JPEG, a PNG without alpha): drawing it over an
    // opaque background changes nothing.
    bool isOpaque() const { return opaque_; }
    Image withOpaque(bool opaque) const;

    // True when both share the same pixels (or both are null) and carry the same metadata.
    bool sameAs(const Image& other) const;

private:
    std::shared_ptr<cairo_surface_t> pixels_;
    Size size_;
    double scale_ = 1.0;
    std::string name_;
    RenderingMode renderingMode_ = RenderingMode::Automatic;
    EdgeInsets capInsets_;
    bool opaque_ = false;
};

}  // namespace platform
