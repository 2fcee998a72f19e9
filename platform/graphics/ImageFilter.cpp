#include "platform/graphics/ImageFilter.h"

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

inline std::uint32_t* row(unsigned char* pixels, int stride, int y) {
    return reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(stride) * y);
}

template <class F>
void eachPixel(unsigned char* pixels, int width, int height, int stride, F f) {
    for (int y = 0; y < height; ++y) {
        std::uint32_t* p = row(pixels, stride, y);
        for (int x = 0; x < width; ++x) {
            Rgba c = load(p[x]);
            f(c);
            p[x] = store(c);
        }
    }
}

void pixellate(double scale, unsigned char* pixels, int width, int height, int stride) {
    const double s = std::max(1.0, scale);
    constexpr double cx = 150, cy = 150;
    // Block k covers [c + k·s, c + (k+1)·s) and takes the colour of the pixel at its middle.
    auto blockOf = [&](int v, double c) { return std::floor((v + 0.5 - c) / s); };
    auto sampleOf = [&](double block, double c, int limit) {
        const double mid = c + (block + 0.5) * s;
        return std::clamp(static_cast<int>(std::floor(mid)), 0, limit - 1);
    };
    // Each pixel takes its block's sample; rows and columns are mapped once. The samples are read
    // from a copy, since a block's sample may already have been overwritten.
    std::vector<int> sx(width), sy(height);
    for (int x = 0; x < width; ++x) sx[x] = sampleOf(blockOf(x, cx), cx, width);
    for (int y = 0; y < height; ++y) sy[y] = sampleOf(blockOf(y, cy), cy, height);
    std::vector<std::uint32_t> source(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) std::memcpy(&source[static_cast<std::size_t>(y) * width], row(pixels, stride, y), width * 4u);
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* from = &source[static_cast<std::size_t>(sy[y]) * width];
        std::uint32_t* p = row(pixels, stride, y);
        for (int x = 0; x < width; ++x) p[x] = from[sx[x]];
    }
}

void sharpenLuminance(double sharpness, unsigned char* pixels, int width, int height, int stride) {
    std::vector<float> l(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* p = row(pixels, stride, y);
        for (int x = 0; x < width; ++x) l[static_cast<std::size_t>(y) * width + x] = static_cast<float>(luma(load(p[x])));
    }
    auto at = [&](int x, int y) {
        x = std::clamp(x, 0, width - 1), y = std::clamp(y, 0, height - 1);
        return static_cast<double>(l[static_cast<std::size_t>(y) * width + x]);
    };
    for (int y = 0; y < height; ++y) {
        std::uint32_t* p = row(pixels, stride, y);
        for (int x = 0; x < width; ++x) {
            const double blur = (at(x - 1, y) + at(x + 1, y) + at(x, y - 1) + at(x, y + 1)) / 4;
            const double delta = sharpness * (at(x, y) - blur);
            if (delta == 0) continue;
            Rgba c = load(p[x]);
            c.r += delta, c.g += delta, c.b += delta;
            p[x] = store(c);
        }
    }
}

}  // namespace

void applyColorKernel(const std::string& name, double v, unsigned char* pixels, int width, int height, int stride) {
    if (!pixels || width <= 0 || height <= 0) return;
    if (name == "CISepiaTone") {
        eachPixel(pixels, width, height, stride, [v](Rgba& c) {
            const double r = 0.393 * c.r + 0.769 * c.g + 0.189 * c.b;
            const double g = 0.349 * c.r + 0.686 * c.g + 0.168 * c.b;
            const double b = 0.272 * c.r + 0.534 * c.g + 0.131 * c.b;
            c.r += (r - c.r) * v, c.g += (g - c.g) * v, c.b += (b - c.b) * v;
        });
    } else if (name == "CIColorMonochrome") {
        // The luminance in the tint (0.6, 0.45, 0.3), brightened so that white stays white.
        constexpr Rgba tint{0.6, 0.45, 0.3, 1};
        const double tintLuma = luma(tint);
        eachPixel(pixels, width, height, stride, [v, &tint, tintLuma](Rgba& c) {
            const double l = luma(c) / tintLuma;
            c.r += (l * tint.r - c.r) * v, c.g += (l * tint.g - c.g) * v, c.b += (l * tint.b - c.b) * v;
        });
    } else if (name == "CIGammaAdjust") {
        eachPixel(pixels, width, height, stride, [v](Rgba& c) {
            c.r = std::pow(c.r, v), c.g = std::pow(c.g, v), c.b = std::pow(c.b, v);
        });
    } else if (name == "CIVibrance") {
        // Less saturated colours move further: the mix towards (or away from) the largest channel
        // grows with how far that channel stands from the average.
        eachPixel(pixels, width, height, stride, [v](Rgba& c) {
            const double average = (c.r + c.g + c.b) / 3, top = std::max({c.r, c.g, c.b});
            const double amount = (top - average) * (-v * 3);
            c.r += (top - c.r) * amount, c.g += (top - c.g) * amount, c.b += (top - c.b) * amount;
        });
    } else if (name == "CIColorControls") {
        eachPixel(pixels, width, height, stride, [v](Rgba& c) {
            const double grey = luma(c);
            c.r = grey + (c.r - grey) * v, c.g = grey + (c.g - grey) * v, c.b = grey + (c.b - grey) * v;
        });
    } else if (name == "CIMaskToAlpha") {
        eachPixel(pixels, width, height, stride, [](Rgba& c) {
            // A transparent pixel counts as black.
            const double l = luma(c) * c.a;
            c = {1, 1, 1, l};
        });
    } else if (name == "CIPixellate") {
        pixellate(v, pixels, width, height, stride);
    } else if (name == "CISharpenLuminance") {
        sharpenLuminance(v, pixels, width, height, stride);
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
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return {};
    }
    // The input's stored pixels, whatever its scale.
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_surface(cr, input_.cairoSurface(), 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const double value = *known->key ? valueForKey(known->key) : 0.0;
    applyColorKernel(name_, value, cairo_image_surface_get_data(surface), w, h, cairo_image_surface_get_stride(surface));
    cairo_surface_mark_dirty(surface);
    Image out = Image::fromSurface(surface, 1.0);
    cairo_surface_destroy(surface);
    return out;
}

}  // namespace platform
