#include "platform/graphics/ImageFilter.h"
#include "platform/graphics/PixelMemory.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace platform {
namespace {

struct Known {
    const char* name;
    const char* key;  // the one input, or empty
    double defaultValue;
};

constexpr Known kKnown[] = {
    {"CISepiaTone", "inputIntensity", 1.0},       {"CIColorMonochrome", "inputIntensity", 1.0},
    {"CIGammaAdjust", "inputPower", 1.0},         {"CIVibrance", "inputAmount", 0.0},
    {"CIColorControls", "inputSaturation", 1.0},  {"CIMaskToAlpha", "", 0.0},
    {"CIPixellate", "inputScale", 8.0},           {"CISharpenLuminance", "inputSharpness", 0.4},
};

const Known* findKnown(const std::string& name) {
    for (const auto& k : kKnown)
        if (name == k.name) return &k;
    return nullptr;
}

// Rec. 709 luma weights, as the colour controls and the monochrome filter use them.
constexpr double kLumaR = 0.2125, kLumaG = 0.7154, kLumaB = 0.0721;

struct Rgba {
    double r, g, b, a;
};

inline Rgba load(std::uint32_t p) {
    const double a = (p >> 24) / 255.0;
    if (a <= 0) return {0, 0, 0, 0};
    return {((p >> 16) & 0xff) / 255.0 / a, ((p >> 8) & 0xff) / 255.0 / a, (p & 0xff) / 255.0 / a, a};
}

inline std::uint32_t store(const Rgba& c) {
    auto clamp01 = [](double v) { return v < 0 ? 0.0 : (v > 1 ? 1.0 : v); };
    const double a = clamp01(c.a);
    auto channel = [&](double v) { return static_cast<std::uint32_t>(std::lround(clamp01(v) * a * 255.0)); };
    return (static_cast<std::uint32_t>(std::lround(a * 255.0)) << 24) | (channel(c.r) << 16) | (channel(c.g) << 8) |
           channel(c.b);
}

inline double luma(const Rgba& c) { return kLumaR * c.r + kLumaG * c.g + kLumaB * c.b; }

constexpr Rgba kMonochromeTint{0.6, 0.45, 0.3, 1};

inline std::uint32_t* row(unsigned char* pixels, int stride, int y) {
    return reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(stride) * y);
}

inline const std::uint32_t* row(const unsigned char* pixels, int stride, int y) {
    return reinterpret_cast<const std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(stride) * y);
}

// The pixels of one picture and where the kernel writes them (the same bytes when in place).
struct Planes {
    const unsigned char* source;
    int sourceStride;
    unsigned char* dest;
    int destStride;
    int width, height;
};

template <class F>
void eachPixel(const Planes& p, F f) {
    for (int y = 0; y < p.height; ++y) {
        const std::uint32_t* from = row(p.source, p.sourceStride, y);
        std::uint32_t* to = row(p.dest, p.destStride, y);
        for (int x = 0; x < p.width; ++x) {
            Rgba c = load(from[x]);
            f(c);
            to[x] = store(c);
        }
    }
}

void pixellate(double scale, const Planes& p) {
    const double s = std::max(1.0, scale);
    constexpr double cx = 150, cy = 150;
    // Block k covers [c + k·s, c + (k+1)·s) and takes the colour of the pixel at its middle.
    auto blockOf = [&](int v, double c) { return std::floor((v + 0.5 - c) / s); };
    // Clamped while still a double: a block far wider than the picture puts its middle beyond any int.
    auto sampleOf = [&](double block, double c, int limit) {
        const double mid = c + (block + 0.5) * s;
        return static_cast<int>(std::clamp(std::floor(mid), 0.0, static_cast<double>(limit - 1)));
    };
    // Each pixel takes its block's sample; rows and columns are mapped once.
    std::vector<int> sx(p.width), sy(p.height);
    for (int x = 0; x < p.width; ++x) sx[x] = sampleOf(blockOf(x, cx), cx, p.width);
    for (int y = 0; y < p.height; ++y) sy[y] = sampleOf(blockOf(y, cy), cy, p.height);
    // In place, a block's sample may already have been overwritten: read from a copy.
    std::vector<std::uint32_t> copy;
    const unsigned char* source = p.source;
    int sourceStride = p.sourceStride;
    if (p.source == p.dest) {
        copy.resize(static_cast<std::size_t>(p.width) * p.height);
        for (int y = 0; y < p.height; ++y)
            std::memcpy(&copy[static_cast<std::size_t>(y) * p.width], row(p.source, p.sourceStride, y), p.width * 4u);
        source = reinterpret_cast<const unsigned char*>(copy.data());
        sourceStride = p.width * 4;
    }
    for (int y = 0; y < p.height; ++y) {
        const std::uint32_t* from = row(source, sourceStride, sy[y]);
        std::uint32_t* to = row(p.dest, p.destStride, y);
        for (int x = 0; x < p.width; ++x) to[x] = from[sx[x]];
    }
}

// Vibrance: each colour moves away from (amount > 0) or towards (amount < 0) its own grey (its
// luma). Raising, a colour moves the further the less saturated it is (max − min channel), so muted
// colours gain more than vivid ones; lowering, all move alike, to grey at −1. The move stops where a
// channel would leave [0, 1], so the hue stays and no colour turns white or black.
void vibrance(double amount, const Planes& p) {
    eachPixel(p, [amount](Rgba& c) {
        const double l = luma(c);
        const double top = std::max({c.r, c.g, c.b}), bottom = std::min({c.r, c.g, c.b});
        double k = amount > 0 ? 1 + amount * (1 - (top - bottom)) : 1 + amount;
        for (double channel : {c.r, c.g, c.b}) {
            if (channel > l) k = std::min(k, (1 - l) / (channel - l));
            else if (channel < l) k = std::min(k, l / (l - channel));
        }
        c.r = l + (c.r - l) * k, c.g = l + (c.g - l) * k, c.b = l + (c.b - l) * k;
    });
}

void sharpenLuminance(double sharpness, const Planes& p) {
    const int width = p.width, height = p.height;
    std::vector<float> l(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* from = row(p.source, p.sourceStride, y);
        for (int x = 0; x < width; ++x) l[static_cast<std::size_t>(y) * width + x] = static_cast<float>(luma(load(from[x])));
    }
    auto at = [&](int x, int y) {
        x = std::clamp(x, 0, width - 1), y = std::clamp(y, 0, height - 1);
        return static_cast<double>(l[static_cast<std::size_t>(y) * width + x]);
    };
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* from = row(p.source, p.sourceStride, y);
        std::uint32_t* to = row(p.dest, p.destStride, y);
        for (int x = 0; x < width; ++x) {
            const double blur = (at(x - 1, y) + at(x + 1, y) + at(x, y - 1) + at(x, y + 1)) / 4;
            const double delta = sharpness * (at(x, y) - blur);
            if (delta == 0) {
                to[x] = from[x];
                continue;
            }
            Rgba c = load(from[x]);
            c.r += delta, c.g += delta, c.b += delta;
            to[x] = store(c);
        }
    }
}

}  // namespace

void applyColorKernel(const std::string& name, double value, unsigned char* pixels, int width, int height, int stride) {
    applyColorKernel(name, value, pixels, stride, pixels, stride, width, height);
}

void applyColorKernel(const std::string& name, double v, const unsigned char* source, int sourceStride,
                      unsigned char* dest, int destStride, int width, int height) {
    if (!source || !dest || width <= 0 || height <= 0) return;
    const Planes pixels{source, sourceStride, dest, destStride, width, height};
    if (!findKnown(name)) {
        if (source != dest)
            for (int y = 0; y < height; ++y) std::memcpy(row(dest, destStride, y), row(source, sourceStride, y), width * 4u);
        return;
    }
    if (name == "CISepiaTone") {
        eachPixel(pixels, [v](Rgba& c) {
            const double r = 0.393 * c.r + 0.769 * c.g + 0.189 * c.b;
            const double g = 0.349 * c.r + 0.686 * c.g + 0.168 * c.b;
            const double b = 0.272 * c.r + 0.534 * c.g + 0.131 * c.b;
            c.r += (r - c.r) * v, c.g += (g - c.g) * v, c.b += (b - c.b) * v;
        });
    } else if (name == "CIColorMonochrome") {
        // The tint (0.6, 0.45, 0.3) scaled to the pixel's luminance (channels above 1 are clamped).
        const double tintLuma = luma(kMonochromeTint);
        eachPixel(pixels, [v, tintLuma](Rgba& c) {
            const double l = luma(c) / tintLuma;
            const Rgba& t = kMonochromeTint;
            c.r += (l * t.r - c.r) * v, c.g += (l * t.g - c.g) * v, c.b += (l * t.b - c.b) * v;
        });
    } else if (name == "CIGammaAdjust") {
        eachPixel(pixels, [v](Rgba& c) {
            c.r = std::pow(c.r, v), c.g = std::pow(c.g, v), c.b = std::pow(c.b, v);
        });
    } else if (name == "CIVibrance") {
        vibrance(std::clamp(v, -1.0, 1.0), pixels);
    } else if (name == "CIColorControls") {
        eachPixel(pixels, [v](Rgba& c) {
            const double grey = luma(c);
            c.r = grey + (c.r - grey) * v, c.g = grey + (c.g - grey) * v, c.b = grey + (c.b - grey) * v;
        });
    } else if (name == "CIMaskToAlpha") {
        eachPixel(pixels, [](Rgba& c) {
            // A transparent pixel counts as black.
            const double l = luma(c) * c.a;
            c = {1, 1, 1, l};
        });
    } else if (name == "CIPixellate") {
        pixellate(v, pixels);
    } else if (name == "CISharpenLuminance") {
        sharpenLuminance(v, pixels);
    }
}

ImageFilter::ImageFilter(std::string name) : name_(std::move(name)) {
    if (const Known* k = findKnown(name_); k && *k->key) values_[k->key] = k->defaultValue;
}

const std::vector<std::string>& ImageFilter::knownNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const auto& k : kKnown) out.emplace_back(k.name);
        return out;
    }();
    return names;
}

bool ImageFilter::isKnownName(const std::string& name) { return findKnown(name) != nullptr; }

void ImageFilter::setValue(double value, const std::string& key) {
    auto it = values_.find(key);
    if (it == values_.end() || !std::isfinite(value)) return;
    it->second = value;
}

double ImageFilter::valueForKey(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? 0.0 : it->second;
}

Image ImageFilter::outputImage() const {
    const Known* known = findKnown(name_);
    if (!known || input_.isNull()) return input_;
    const int w = input_.pixelWidth(), h = input_.pixelHeight();
    if (w <= 0 || h <= 0) return {};
    // Every output pixel is written below (by the kernel, or by the copy it then runs over): the
    // memory needs no clearing first.
    cairo_surface_t* surface = createPixelSurface(w, h, false, false);
    if (!surface) return {};
    const double value = *known->key ? valueForKey(known->key) : 0.0;
    cairo_surface_t* input = input_.cairoSurface();
    cairo_surface_flush(input);
    cairo_surface_flush(surface);
    if (cairo_image_surface_get_format(input) == CAIRO_FORMAT_ARGB32) {
        // The kernel reads the input's stored pixels, whatever its scale, and writes the output.
        applyColorKernel(name_, value, cairo_image_surface_get_data(input), cairo_image_surface_get_stride(input),
                         cairo_image_surface_get_data(surface), cairo_image_surface_get_stride(surface), w, h);
    } else {
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_surface(cr, input, 0, 0);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        applyColorKernel(name_, value, cairo_image_surface_get_data(surface), w, h, cairo_image_surface_get_stride(surface));
    }
    cairo_surface_mark_dirty(surface);
    Image out = Image::fromSurface(surface, 1.0);
    cairo_surface_destroy(surface);
    return out;
}

}  // namespace platform
