#pragma once
#include <string>
#include <vector>

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextStyle.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace platform {

// A bitmap drawing context on cairo, in points with the y axis pointing down: `size` points at
// `scale` pixels per point. A context that is not opaque starts transparent; an opaque one starts
// black and keeps no alpha. Drawing state (transform, clip, alpha) is saved and restored in pairs.
class GraphicsContext {
public:
    enum class LineCap { Butt, Round, Square };
    enum class LineJoin { Miter, Round, Bevel };
    // Normal draws over what is there; Clear makes every pixel the drawing covers fully transparent,
    // whatever the colour.
    enum class BlendMode { Normal, Clear };

    GraphicsContext(Size size, bool opaque, double scale);
    ~GraphicsContext();
    GraphicsContext(const GraphicsContext&) = delete;
    GraphicsContext& operator=(const GraphicsContext&) = delete;

    // False when the pixels could not be had (an empty or huge size).
    bool isValid() const { return cr_ != nullptr; }
    Size size() const { return size_; }
    double scale() const { return scale_; }

    void saveState();
    void restoreState();

    void translate(double x, double y);
    void scaleBy(double sx, double sy);
    void rotate(double angle);
    void concat(const AffineTransform& t);

    // The opacity every later drawing is multiplied by (within the current save level).
    void setAlpha(double alpha);
    double alpha() const { return alpha_; }

    // Everything drawn between the two is composited at once with the given opacity.
    void beginTransparencyLayer(double alpha);
    void endTransparencyLayer();

    // Line ends and corners of later strokes, and how later drawing meets the pixels (within the
    // current save level).
    void setLineCap(LineCap cap);
    void setLineJoin(LineJoin join);
    void setBlendMode(BlendMode mode);
    BlendMode blendMode() const;

    void fillRect(const Rect& r, const Color& color);
    void fillPath(const BezierPath& path, const Color& color);
    void strokePath(const BezierPath& path, const Color& color, double lineWidth);
    // A border of `lineWidth` drawn inside the rounded rectangle.
    void strokeInsideRoundedRect(const Rect& r, double radius, const Color& color, double lineWidth);
    void clipToRect(const Rect& r);
    void clipToPath(const BezierPath& path);
    void clipToRoundedRect(const Rect& r, double radius);

    // The picture drawn scaled into the rectangle. A stretchable picture (cap insets) keeps its caps
    // at their size in points and stretches only its middle; a template picture is drawn as a mask
    // in `tint` (a clear tint draws the picture as it is).
    void drawImage(const Image& image, const Rect& r, const Color& tint = Color::clear());
    // Text in the font and colour, laid out in the box by the style (see PangoText).
    Size drawText(const std::string& text, const Font& font, const Color& color, const Rect& box,
                  const TextStyle& style = {});

    // What has been drawn so far, as a picture of its own at the context's scale.
    Image image() const;

    // The cairo context, for drawing this class does not offer.
    cairo_t* cairo() const { return cr_; }

private:
    void addPath(const BezierPath& path);
    // The pixels `source` (in the picture's pixels) drawn scaled into `dest` (in points).
    void drawImagePart(const Image& image, const Rect& source, const Rect& dest, const Color* tint);
    void setSource(const Color& color);
    // False when drawing in the colour would change no pixel.
    bool paints(const Color& color) const;

    Size size_;
    double scale_;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    double alpha_ = 1.0;
    std::vector<double> savedAlpha_;
    std::vector<double> layerAlpha_;
};

}  // namespace platform
