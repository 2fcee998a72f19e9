#include <cmath>
#include <numbers>

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/GraphicsContext.h"
#include "tools/imagegen/Drawing.h"
#include "tools/imagegen/GifWriter.h"
#include "tools/imagegen/IconGlyph.h"
#include "tools/imagegen/Icons.h"
#include "tools/imagegen/Palette.h"
#include "tools/imagegen/PictureSets.h"

namespace imagegen {
namespace {

using platform::BezierPath;
using platform::Color;
using platform::GraphicsContext;
using platform::Rect;
using platform::Size;

const Color kBatteryRed = Color::rgb(235, 45, 45);

// A battery outline: a body whose inside leaves `inner` points for the level bar (which the status
// strip draws from x = 2, y = 2.5, 7 high) and a nub on the right.
Picture battery(const std::string& name, double inner, Color color) {
    const double body = inner + 3;
    return {.name = name, .size = {body + 3, 12}, .paint = [=](GraphicsContext& ctx) {
                ctx.strokePath(BezierPath::roundedRect({0.5, 0.5, body, 11}, 2), color, 1);
                ctx.fillPath(BezierPath::roundedRect({body + 1, 3.5, 2, 5}, 0.8), color);
            }};
}

// The bullet-comment button's pictures (41 × 45): a dark bubble under the count label at
// (8, 6, 25, 15); the closed look greys the bubble and strikes it through.
Picture danmuButton(const std::string& name, bool open) {
    return {.name = name, .size = {41, 45}, .paint = [open](GraphicsContext& ctx) {
                const Rect body{1.5, 1.5, 38, 33};
                drawing::speechBubble(ctx, body, {11, 43}, Color{0, 0, 0, open ? 0.55 : 0.35});
                ctx.strokePath(BezierPath::oval(body), Color{1, 1, 1, open ? 0.9 : 0.5}, 1.2);
                if (open) return;
                drawing::centredText(ctx, "弹", platform::Font::systemFontOfSize(15), Color{1, 1, 1, 0.6},
                                     {8, 6, 25, 21});
                BezierPath slash;
                slash.moveTo({9, 29});
                slash.lineTo({32, 7});
                ctx.strokePath(slash, Color::rgb(255, 197, 22), 2);
            }};
}

// One frame of the loading animation (100 × 80): a book that bobs and opens a little, over three dots
// of which one, moving along, is lit.
void loadingFrame(GraphicsContext& ctx, int frame, int frames) {
    const double phase = 2 * std::numbers::pi * frame / frames;
    const double lift = 5 * std::sin(phase);
    ctx.fillPath(BezierPath::oval({28, 50, 44, 6}), Color{0, 0, 0, 0.15 + 0.05 * std::cos(phase)});
    ctx.saveState();
    ctx.translate(50, 28 - lift);
    ctx.rotate(0.12 * std::sin(phase));
    IconGlyph::draw(ctx, icon::kBook, {-20, -20, 40, 40}, palette::tint());
    ctx.restoreState();
    const int lit = frame * 3 / frames;
    for (int i = 0; i < 3; ++i) {
        const double r = i == lit ? 5 : 3.5;
        ctx.fillPath(BezierPath::oval({38 + 12.0 * i - r, 68 - r, 2 * r, 2 * r}),
                     i == lit ? palette::tint() : palette::line());
    }
}

}  // namespace

std::vector<Picture> readerPictures() {
    std::vector<Picture> out;
    out.push_back({.name = "read_set_nor", .size = {15, 15}, .paint = [](GraphicsContext& ctx) {
                       IconGlyph::draw(ctx, icon::kCog, {1, 1, 13, 13}, Color::white());
                   }});
    out.push_back(battery("read_battery_nor", 21, Color::white()));
    out.push_back(battery("read_battery_red", 25, kBatteryRed));
    out.push_back(danmuButton("danmu_info_bg", true));
    out.push_back(danmuButton("danmu_info_close", false));
    // The ends of the brightness slider (20 × 20): a small sun for dim, a full-size one for bright.
    out.push_back({.name = "read_change_brightness_nor", .size = {20, 20}, .paint = [](GraphicsContext& ctx) {
                       IconGlyph::draw(ctx, icon::kSunOutline, {5, 5, 10, 10}, Color::white());
                   }});
    out.push_back({.name = "read_brightness_nor", .size = {20, 20}, .paint = [](GraphicsContext& ctx) {
                       IconGlyph::draw(ctx, icon::kSunOutline, {1, 1, 18, 18}, Color::white());
                   }});
    return out;
}

bool writeReaderAnimations(const std::filesystem::path& dir, std::vector<std::string>& written, std::string& error) {
    constexpr int kFrames = 10;
    constexpr double kScale = 2;
    std::vector<platform::Image> frames;
    for (int i = 0; i < kFrames; ++i) {
        GraphicsContext ctx({100, 80}, false, kScale);
        if (!ctx.isValid()) {
            error = "loading_content1: cannot draw";
            return false;
        }
        loadingFrame(ctx, i, kFrames);
        frames.push_back(ctx.image());
    }
    if (!writeAnimatedGif(frames, 0.1, dir / "loading_content1.gif", error)) return false;
    written.push_back("loading_content1.gif");
    return true;
}

}  // namespace imagegen
