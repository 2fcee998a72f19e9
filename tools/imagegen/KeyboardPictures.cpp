#include <string>
#include <vector>

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/KeyboardLayout.h"
#include "tools/imagegen/Drawing.h"
#include "tools/imagegen/IconGlyph.h"
#include "tools/imagegen/Icons.h"
#include "tools/imagegen/PictureSets.h"

namespace imagegen {
namespace {

using platform::BezierPath;
using platform::Color;
using platform::Font;
using platform::GraphicsContext;
using platform::Point;
using platform::Rect;

using namespace platform::ui::keyboardlayout;

// A key: a rounded rectangle with a darker edge one point below it, as the phone draws keys.
void key(GraphicsContext& ctx, const Rect& r, const Color& fill) {
    ctx.fillPath(BezierPath::roundedRect({r.x(), r.y() + 1, r.width(), r.height()}, kKeyRadius), keyShadow());
    ctx.fillPath(BezierPath::roundedRect(r, kKeyRadius), fill);
}

void labelledKey(GraphicsContext& ctx, const Rect& r, const Color& fill, const std::string& label, double size) {
    key(ctx, r, fill);
    drawing::centredText(ctx, label, Font::systemFontOfSize(size), keyInk(), r);
}

void glyphKey(GraphicsContext& ctx, const Rect& r, char32_t glyph) {
    key(ctx, r, functionKey());
    IconGlyph::draw(ctx, glyph, {r.midX() - 9, r.midY() - 9, 18, 18}, keyInk());
}

// The shift key's hollow arrow pointing up.
void shiftKey(GraphicsContext& ctx, const Rect& r) {
    key(ctx, r, functionKey());
    const Point c = r.center();
    BezierPath arrow;
    arrow.moveTo({c.x, c.y - 9});
    arrow.lineTo({c.x + 9, c.y + 1});
    arrow.lineTo({c.x + 4, c.y + 1});
    arrow.lineTo({c.x + 4, c.y + 8});
    arrow.lineTo({c.x - 4, c.y + 8});
    arrow.lineTo({c.x - 4, c.y + 1});
    arrow.lineTo({c.x - 9, c.y + 1});
    arrow.close();
    ctx.strokePath(arrow, keyInk(), 1.5);
}

// The delete key: a hollow tag pointing left with a cross inside.
void deleteKey(GraphicsContext& ctx, const Rect& r) {
    key(ctx, r, functionKey());
    const Point c = r.center();
    BezierPath tag;
    tag.moveTo({c.x - 12, c.y});
    tag.lineTo({c.x - 5, c.y - 8});
    tag.lineTo({c.x + 11, c.y - 8});
    tag.lineTo({c.x + 11, c.y + 8});
    tag.lineTo({c.x - 5, c.y + 8});
    tag.close();
    ctx.strokePath(tag, keyInk(), 1.5);
    BezierPath cross;
    cross.moveTo({c.x - 1, c.y - 4});
    cross.lineTo({c.x + 7, c.y + 4});
    cross.moveTo({c.x + 7, c.y - 4});
    cross.lineTo({c.x - 1, c.y + 4});
    ctx.strokePath(cross, keyInk(), 1.5);
}

// A row of letter keys of one width, starting at x.
void letterRow(GraphicsContext& ctx, const std::string& letters, double x, double y, double width) {
    for (char letter : letters) {
        labelledKey(ctx, {x, y, width, kKeyHeight}, letterKey(), std::string(1, letter), 22);
        x += width + kKeyGap;
    }
}

// The pinyin keyboard for a screen `width` points wide and 216 high: three rows of letters with
// shift and delete beside the last, then 123, the globe, the microphone, the space bar and return.
void paintKeyboard(GraphicsContext& ctx, double width) {
    ctx.fillRect({0, 0, width, kHeight}, backdrop());
    const double letter = (width - 2 * kSide - 9 * kKeyGap) / 10;
    const double row[4] = {rowY(0), rowY(1), rowY(2), rowY(3)};
    letterRow(ctx, "qwertyuiop", kSide, row[0], letter);
    letterRow(ctx, "asdfghjkl", kSide + (letter + kKeyGap) / 2, row[1], letter);
    const double side = letter * 1.3;
    shiftKey(ctx, {kSide, row[2], side, kKeyHeight});
    const double lettersWidth = 7 * letter + 6 * kKeyGap;
    letterRow(ctx, "zxcvbnm", (width - lettersWidth) / 2, row[2], letter);
    deleteKey(ctx, {width - kSide - side, row[2], side, kKeyHeight});

    const double small = (width - 2 * kSide - 4 * kKeyGap) * 0.11, wide = wideKeyWidth(width);
    double x = kSide;
    labelledKey(ctx, {x, row[3], small, kKeyHeight}, functionKey(), "123", 16);
    x += small + kKeyGap;
    glyphKey(ctx, {x, row[3], small, kKeyHeight}, icon::kGlobe);
    x += small + kKeyGap;
    glyphKey(ctx, {x, row[3], small, kKeyHeight}, icon::kMicrophone);
    x += small + kKeyGap;
    const double space = width - kSide - wide - kKeyGap - x;
    labelledKey(ctx, {x, row[3], space, kKeyHeight}, letterKey(), "空格", 16);
    labelledKey(ctx, returnKey(width), functionKey(), "换行", 16);
}

// The number pad (and the phone pad, whose digits carry their letters and whose lower left key
// holds "+*#") for a screen `width` points wide and 216 high: four rows of three keys, the last
// row's middle key 0 and its right one delete.
void paintPad(GraphicsContext& ctx, double width, bool phone) {
    ctx.fillRect({0, 0, width, kHeight}, backdrop());
    static const char* const letters[] = {"", "ABC", "DEF", "GHI", "JKL", "MNO", "PQRS", "TUV", "WXYZ"};
    for (int digit = 1; digit <= 9; ++digit) {
        const Rect r = padKey(width, (digit - 1) / 3, (digit - 1) % 3);
        key(ctx, r, letterKey());
        if (!phone || digit == 1) {
            drawing::centredText(ctx, std::to_string(digit), Font::systemFontOfSize(26), keyInk(), r);
            continue;
        }
        drawing::centredText(ctx, std::to_string(digit), Font::systemFontOfSize(26), keyInk(),
                             {r.x(), r.y() + 2, r.width(), r.height() * 0.62});
        drawing::centredText(ctx, letters[digit - 1], Font::boldSystemFontOfSize(10), keyInk(),
                             {r.x(), r.y() + r.height() * 0.58, r.width(), r.height() * 0.34});
    }
    if (phone) labelledKey(ctx, padKey(width, 3, 0), functionKey(), "+*#", 20);
    labelledKey(ctx, padKey(width, 3, 1), letterKey(), "0", 26);
    deleteKey(ctx, padKey(width, 3, 2));
}

Picture pad(int width, bool phone) {
    const double w = width;
    return {.name = std::string(phone ? "keyboard_phonepad_" : "keyboard_numberpad_") + std::to_string(width),
            .size = {w, kHeight},
            .opaque = true,
            .paint = [w, phone](GraphicsContext& ctx) { paintPad(ctx, w, phone); }};
}

Picture keyboard(int width) {
    const double w = width;
    return {.name = "keyboard_pinyin_" + std::to_string(width),
            .size = {w, kHeight},
            .opaque = true,
            .paint = [w](GraphicsContext& ctx) { paintKeyboard(ctx, w); }};
}

}  // namespace

std::vector<Picture> keyboardPictures() {
    std::vector<Picture> pictures;
    for (int width : {320, 375, 414}) {
        pictures.push_back(keyboard(width));
        pictures.push_back(pad(width, false));
        pictures.push_back(pad(width, true));
    }
    return pictures;
}

}  // namespace imagegen
