// The picture editor's filters, each beside its reference: a filter chosen in the filter panel at
// its start value on a 1242 × 2208 picture (the panel's rendering, until the picture is in its
// picture view) against the same kernel run as a plain loop from the picture's cairo image surface
// into another one made beforehand.
#include <stdlib.h>

#include <cairo.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "benchmarks/support/MedianReporter.h"
#include "diy/editor/TarnFilterView.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/GraphicsContext.h"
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

// A photo-like picture: bands of colour with a soft gradient, so that no kernel meets flat input.
const platform::Image& picture() {
    static const platform::Image image = [] {
        platform::GraphicsContext ctx({1242, 2208}, true, 1.0);
        cairo_t* cr = ctx.cairo();
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 1242, 2208);
        cairo_pattern_add_color_stop_rgb(g, 0, 0.9, 0.4, 0.2);
        cairo_pattern_add_color_stop_rgb(g, 0.5, 0.2, 0.7, 0.4);
        cairo_pattern_add_color_stop_rgb(g, 1, 0.1, 0.2, 0.8);
        cairo_set_source(cr, g);
        cairo_paint(cr);
        cairo_pattern_destroy(g);
        for (int i = 0; i < 40; ++i)
            ctx.fillRect({double(i * 31), double(i * 53), 120, 80}, platform::Color::rgb(i * 6, 255 - i * 6, 128));
        return ctx.image();
    }();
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
    for (auto _ : state) {
        unsigned char* to = cairo_image_surface_get_data(surface);
        const unsigned char* from = cairo_image_surface_get_data(source);
        platform::applyColorKernel(start.name, start.value, from, sourceStride, to, stride, w, h);
        cairo_surface_mark_dirty(surface);
        benchmark::DoNotOptimize(to);
    }
    cairo_surface_destroy(surface);
}

}  // namespace

int main(int argc, char** argv) {
    std::string pattern = (fs::temp_directory_path() / "comicbench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return 1;
    const fs::path home = pattern;
    platform::HomeFolder::setRoot(home);
    platform::Log::setQuiet(true);
    platform::MainLoop::instance().adoptCurrentThread();

    for (const Start& start : kStarts) {
        benchmark::RegisterBenchmark((std::string("BM_Panel_") + start.name).c_str(), BM_Panel, start)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("BM_Plain_") + start.name).c_str(), BM_Plain, start)
            ->Unit(benchmark::kMillisecond);
    }
    // Each case in several repetitions, interleaved in random order; the ratios compare medians.
    MedianReporter reporter;
    runInterleavedBenchmarks(argc, argv, 5, reporter);

    auto t = reporter.times();
    for (const Start& start : kStarts) {
        const std::string panel = std::string("BM_Panel_") + start.name, plain = std::string("BM_Plain_") + start.name;
        if (t.count(panel) && t.count(plain))
            std::printf("ratio %s through the filter panel / plain kernel loop: %.2f (target <= 1.5)\n", start.name,
                        t[panel] / t[plain]);
    }
    std::error_code ec;
    fs::remove_all(home, ec);
    return 0;
}
