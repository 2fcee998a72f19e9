// The picture editor's work, each beside its reference:
// - a filter chosen in the filter panel at its start value on a 1242 × 2208 picture (the panel's
//   rendering, until the picture is in its picture view) against the same kernel run as a plain
//   loop from the picture's cairo image surface into another one made beforehand;
// - the crop step's render of a 3000 × 2000 photo turned a quarter (its "下一步" picture) against
//   the same transform drawn with cairo directly into a surface of the window's size;
// - a 1242 × 2208 wallpaper saved to the photo album as JPEG and as PNG (encoded by the picture
//   codec, written by the album, until its completion is on the main loop) against the same encoding
//   done directly (turbojpeg's tjCompress2, libpng) of the same pixels and the same file write.
#include <stdlib.h>

#include <cairo.h>
#include <png.h>
#include <turbojpeg.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "benchmarks/support/BenchmarkHome.h"
#include "benchmarks/support/MedianReporter.h"
#include "diy/editor/AdjustImageRatioVC.h"
#include "diy/editor/TarnFilterView.h"
#include "platform/device/PhotoAlbum.h"
#include "platform/device/Screen.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/ImageFilter.h"
#include "platform/runtime/MainLoop.h"
#include "platform/ui/CollectionView.h"

namespace fs = std::filesystem;

namespace {

struct Start {
    const char* name;
    const char* key;
    double value;
};

// The panel's start values.
const Start kStarts[] = {
    {"CISepiaTone", "inputIntensity", 0.4},     {"CIColorMonochrome", "inputIntensity", 0.37},
    {"CIGammaAdjust", "inputPower", 1.3},       {"CIVibrance", "inputAmount", 0},
    {"CIColorControls", "inputSaturation", 0.85}, {"CIMaskToAlpha", nullptr, 0},
    {"CIPixellate", "inputScale", 5},           {"CISharpenLuminance", "inputSharpness", 1},
};

// A photo-like picture of w × h: bands of colour with a soft gradient, so that no kernel meets flat
// input.
platform::Image photo(double w, double h) {
    platform::GraphicsContext ctx({w, h}, true, 1.0);
    cairo_t* cr = ctx.cairo();
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, w, h);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.9, 0.4, 0.2);
    cairo_pattern_add_color_stop_rgb(g, 0.5, 0.2, 0.7, 0.4);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.1, 0.2, 0.8);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    for (int i = 0; i < 40; ++i)
        ctx.fillRect({double(i * 31), double(i * 53), 120, 80}, platform::Color::rgb(i * 6, 255 - i * 6, 128));
    return ctx.image().withOpaque(true);
}

const platform::Image& picture() {
    static const platform::Image image = photo(1242, 2208);
    return image;
}

void BM_Panel(benchmark::State& state, const Start& start) {
    auto panel = TarnFilterView::create();
    panel->setImage(picture());
    auto strip = panel->collectionView();
    auto& items = panel->filterData();
    int index = 0;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].filterName == start.name) index = static_cast<int>(i);
    // One rendering before the timing: the first touch of a new output picture's pages is not the
    // filter's work (the reference's output surface is touched before its timing too).
    panel->collectionViewDidSelectItemAtIndexPath(*strip, platform::ui::IndexPath::forItem(index, 0));
    for (auto _ : state) {
        panel->collectionViewDidSelectItemAtIndexPath(*strip, platform::ui::IndexPath::forItem(index, 0));
        benchmark::DoNotOptimize(panel->iconImageView());
    }
}

void BM_Plain(benchmark::State& state, const Start& start) {
    cairo_surface_t* source = picture().cairoSurface();
    cairo_surface_flush(source);
    const int w = cairo_image_surface_get_width(source), h = cairo_image_surface_get_height(source);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    const int stride = cairo_image_surface_get_stride(surface), sourceStride = cairo_image_surface_get_stride(source);
    // The output surface's pages are touched before the timing.
    platform::applyColorKernel(start.name, start.value, cairo_image_surface_get_data(source), sourceStride,
                               cairo_image_surface_get_data(surface), stride, w, h);
    for (auto _ : state) {
        unsigned char* to = cairo_image_surface_get_data(surface);
        const unsigned char* from = cairo_image_surface_get_data(source);
        platform::applyColorKernel(start.name, start.value, from, sourceStride, to, stride, w, h);
        cairo_surface_mark_dirty(surface);
        benchmark::DoNotOptimize(to);
    }
    cairo_surface_destroy(surface);
}

// --- the crop step ---

const platform::Image& cameraPhoto() {
    static const platform::Image image = photo(3000, 2000);
    return image;
}

void BM_CropStep(benchmark::State& state) {
    auto step = std::make_shared<AdjustImageRatioVC>();
    step->setImage(cameraPhoto());
    step->changeRotateButton(0);
    for (auto _ : state) {
        platform::Image cut = step->cutImage();
        if (cut.isNull()) state.SkipWithError("the crop step made no picture");
        benchmark::DoNotOptimize(cut);
    }
}

// The crop step's geometry for the photo under the first ratio ("1:1"), turned a quarter clockwise
// about the work area's centre, drawn into a surface of the window's pixels.
void BM_CairoCrop(benchmark::State& state) {
    const auto screen = platform::Screen::bounds();
    const double scale = platform::Screen::scale(), W = screen.width, A = AdjustImageRatioVC::workAreaHeight();
    const double pw = cameraPhoto().pixelWidth(), ph = cameraPhoto().pixelHeight();
    const double height = A, width = A * pw / ph;  // a wide photo fills the work area's height
    const double top = (A - W) / 2;                // the square window's top in the work area
    const int side = static_cast<int>(std::lround(W * scale));
    cairo_surface_t* source = cameraPhoto().cairoSurface();
    for (auto _ : state) {
        cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
        cairo_t* cr = cairo_create(out);
        cairo_scale(cr, scale, scale);
        cairo_translate(cr, 0, -top);
        cairo_translate(cr, W / 2, A / 2);
        cairo_rotate(cr, std::numbers::pi / 2);
        cairo_translate(cr, -W / 2, -A / 2);
        cairo_scale(cr, width / pw, height / ph);
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(source);
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
        cairo_rectangle(cr, 0, 0, pw, ph);
        cairo_clip(cr);
        cairo_set_source(cr, pattern);
        cairo_paint(cr);
        cairo_pattern_destroy(pattern);
        cairo_destroy(cr);
        cairo_surface_flush(out);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(out));
        cairo_surface_destroy(out);
    }
}

// --- saving a wallpaper to the photo album ---

constexpr double kAlbumQuality = 0.9;

// Saves through the album and waits for its answer on the main loop.
void saveToAlbum(benchmark::State& state, std::optional<std::string> bytes, const char* extension) {
    if (!bytes) {
        state.SkipWithError("the picture could not be encoded");
        return;
    }
    bool done = false;
    std::optional<std::string> error;
    platform::PhotoAlbum::savePicture(std::move(*bytes), extension, [&](const std::optional<std::string>& e) {
        error = e;
        done = true;
    });
    platform::MainLoop::instance().runUntil([&] { return done; }, 60);
    if (!done || error) state.SkipWithError("the album did not take the picture");
}

// The album's folder emptied, outside the timing, so that every case starts from the same album.
void emptyAlbum() {
    std::error_code ec;
    std::filesystem::remove_all(platform::PhotoAlbum::folder(), ec);
}

void BM_AlbumJPEG(benchmark::State& state) {
    emptyAlbum();
    for (auto _ : state) saveToAlbum(state, platform::ImageCodec::encodeJPEG(picture(), kAlbumQuality), "jpg");
}

void BM_AlbumPNG(benchmark::State& state) {
    emptyAlbum();
    for (auto _ : state) saveToAlbum(state, platform::ImageCodec::encodePNG(picture()), "png");
}

// The direct encodings' file, beside the album.
std::filesystem::path directFile(const char* extension) {
    return platform::HomeFolder::root() / "Direct" / (std::string("IMG_0001.") + extension);
}

void BM_DirectJPEG(benchmark::State& state) {
    cairo_surface_t* source = picture().cairoSurface();
    cairo_surface_flush(source);
    const int w = cairo_image_surface_get_width(source), h = cairo_image_surface_get_height(source);
    const int stride = cairo_image_surface_get_stride(source);
    tjhandle handle = tjInitCompress();
    for (auto _ : state) {
        unsigned char* jpeg = nullptr;
        unsigned long size = 0;
        if (tjCompress2(handle, cairo_image_surface_get_data(source), w, stride, h, TJPF_BGRX, &jpeg, &size,
                        TJSAMP_420, static_cast<int>(std::lround(kAlbumQuality * 100)), TJFLAG_ACCURATEDCT) != 0) {
            state.SkipWithError("tjCompress2 failed");
        } else if (!platform::writeFileAtomically(directFile("jpg"), std::string(reinterpret_cast<char*>(jpeg), size),
                                                  true, platform::WriteDurability::Flushed)) {
            state.SkipWithError("the file could not be written");
        }
        tjFree(jpeg);
    }
    tjDestroy(handle);
}

void appendPng(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// An opaque picture as 8-bit RGB at libpng's default compression, straight from cairo's rows.
std::optional<std::string> libpngEncode(cairo_surface_t* source) {
    const int w = cairo_image_surface_get_width(source), h = cairo_image_surface_get_height(source);
    const int stride = cairo_image_surface_get_stride(source);
    unsigned char* data = cairo_image_surface_get_data(source);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return std::nullopt;
    }
    std::string out;
    std::vector<png_bytep> rows(static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) rows[static_cast<std::size_t>(y)] = data + static_cast<std::ptrdiff_t>(y) * stride;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return std::nullopt;
    }
    png_set_write_fn(png, &out, appendPng, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_bgr(png);                          // cairo's little-endian pixels are B, G, R, X
    png_set_filler(png, 0, PNG_FILLER_AFTER);  // the fourth byte is dropped
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

void BM_DirectPNG(benchmark::State& state) {
    cairo_surface_t* source = picture().cairoSurface();
    cairo_surface_flush(source);
    for (auto _ : state) {
        auto bytes = libpngEncode(source);
        if (!bytes) {
            state.SkipWithError("libpng failed");
        } else if (!platform::writeFileAtomically(directFile("png"), *bytes, true, platform::WriteDurability::Flushed)) {
            state.SkipWithError("the file could not be written");
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const BenchmarkHome home;
    if (!home) return 1;
    platform::MainLoop::instance().adoptCurrentThread();

    // Every case warms up before each of its repetitions is timed.
    auto measured = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.2); };
    for (const Start& start : kStarts) {
        measured(benchmark::RegisterBenchmark((std::string("BM_Panel_") + start.name).c_str(), BM_Panel, start));
        measured(benchmark::RegisterBenchmark((std::string("BM_Plain_") + start.name).c_str(), BM_Plain, start));
    }
    measured(benchmark::RegisterBenchmark("BM_CropStep", BM_CropStep));
    measured(benchmark::RegisterBenchmark("BM_CairoCrop", BM_CairoCrop));
    measured(benchmark::RegisterBenchmark("BM_AlbumJPEG", BM_AlbumJPEG));
    measured(benchmark::RegisterBenchmark("BM_DirectJPEG", BM_DirectJPEG));
    measured(benchmark::RegisterBenchmark("BM_AlbumPNG", BM_AlbumPNG));
    measured(benchmark::RegisterBenchmark("BM_DirectPNG", BM_DirectPNG));
    // Each case in 9 repetitions, interleaved in random order with the cases it is compared with
    // only: the filters, the crop step and the album run as three groups, so that a crop's large
    // pictures or an album's file writes do not land between a filter's repetitions. The ratios
    // compare medians.
    MedianReporter reporter;
    runInterleavedBenchmarks(argc, argv, 9, reporter, {"BM_(Panel|Plain)_", "BM_(CropStep|CairoCrop)", "BM_(Album|Direct)"});

    auto t = reporter.times();
    for (const Start& start : kStarts) {
        const std::string panel = std::string("BM_Panel_") + start.name, plain = std::string("BM_Plain_") + start.name;
        if (t.count(panel) && t.count(plain))
            std::printf("ratio %s through the filter panel / plain kernel loop: %.2f (target <= 1.5)\n", start.name,
                        t[panel] / t[plain]);
    }
    auto ratio = [&](const char* what, const std::string& measured, const std::string& reference) {
        if (t.count(measured) && t.count(reference))
            std::printf("ratio %s: %.2f (target <= 1.5)\n", what, t[measured] / t[reference]);
    };
    ratio("crop step render of a 3000 x 2000 photo turned a quarter / cairo drawing the transform", "BM_CropStep",
          "BM_CairoCrop");
    ratio("JPEG wallpaper saved to the photo album / tjCompress2 and the file write", "BM_AlbumJPEG", "BM_DirectJPEG");
    ratio("PNG wallpaper saved to the photo album / libpng and the file write", "BM_AlbumPNG", "BM_DirectPNG");
    return 0;
}
