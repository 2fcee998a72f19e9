/*
 * Draws a numbered page as raw RGB bytes, three per pixel, with no padding between rows. paint()
 * lays down paper and frame, then asks digitCells() for the digit boxes, segments() for the bars
 * of each box and segmentMask() for the bars to light. addGrain() is a separate pass over the
 * finished buffer. Nothing is kept between calls, and the same arguments give the same bytes.
 */
#include "tools/apiserver/PagePainter.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "tools/apiserver/SampleCatalogue.h"

namespace apiserver {
namespace {

constexpr int kFrame = 6;

// Standard seven-segment patterns of 0 … 9 (bit 0 top … bit 6 middle).
constexpr unsigned kDigitMasks[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

// Clips the rectangle to the page, so callers may pass boxes that hang over an edge. memset writes
// one byte value to all three channels, which limits this to greys.
void fillRect(std::vector<std::uint8_t>& rgb, int width, int height, const PaintRect& r, std::uint8_t shade) {
    const int x0 = std::clamp(r.x, 0, width), x1 = std::clamp(r.x + r.width, 0, width);
    const int y0 = std::clamp(r.y, 0, height), y1 = std::clamp(r.y + r.height, 0, height);
    if (x0 >= x1) return;
    for (int y = y0; y < y1; ++y) {
        auto* row = rgb.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x0)) * 3;
        std::memset(row, shade, static_cast<std::size_t>(x1 - x0) * 3);
    }
}

}  // namespace

// Centres the digits as a group; the gap is taken off once because none follows the last digit.
// For width 720 and page 12, digits are 144 high and 72 wide with gaps of 36, the total is 180,
// and the cells start at x 270 and 378. A number too wide for a narrow page gets a negative x,
// which fillRect clips.
std::vector<PaintRect> PagePainter::digitCells(int width, int pageNumber) {
    const std::string digits = std::to_string(std::max(0, pageNumber));
    const int digitHeight = std::max(10, width / 5);
    const int digitWidth = digitHeight / 2;
    const int gap = digitHeight / 4;
    const int total = static_cast<int>(digits.size()) * (digitWidth + gap) - gap;
    std::vector<PaintRect> cells;
    int x = (width - total) / 2;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        cells.push_back(PaintRect{x, digitHeight / 2, digitWidth, digitHeight});
        x += digitWidth + gap;
    }
    return cells;
}

// The order must match the bits of kDigitMasks, as paint() uses one index for both. A cell 144
// high gets bars 18 thick, with the middle one starting 63 below the top. The lower bars take
// c.height - half, so an odd height leaves no gap at the bottom.
std::array<PaintRect, 7> PagePainter::segments(const PaintRect& c) {
    const int s = std::max(2, c.height / 8);
    const int half = c.height / 2;
    return {PaintRect{c.x, c.y, c.width, s},                               // top
            PaintRect{c.x + c.width - s, c.y, s, half},                    // upper right
            PaintRect{c.x + c.width - s, c.y + half, s, c.height - half},  // lower right
            PaintRect{c.x, c.y + c.height - s, c.width, s},                // bottom
            PaintRect{c.x, c.y + half, s, c.height - half},                // lower left
            PaintRect{c.x, c.y, s, half},                                  // upper left
            PaintRect{c.x, c.y + half - s / 2, c.width, s}};               // middle
}

unsigned PagePainter::segmentMask(int digit) { return digit >= 0 && digit <= 9 ? kDigitMasks[digit] : 0; }

std::vector<std::uint8_t> PagePainter::paint(int width, int height, int pageNumber) {
    if (width <= 0 || height <= 0) return {};
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    std::vector<std::uint8_t> rgb(rowBytes * static_cast<std::size_t>(height));

    // One paper row (a tint chosen by the page number, the frame's sides dark), copied down.
    const unsigned long long mix = sampleMix(static_cast<unsigned long long>(pageNumber) + 17);
    // The remainder by 51 is 0 to 50, which keeps each channel within 200 to 250; each channel
    // takes its own byte-shifted part of the mix.
    const std::uint8_t paper[3] = {static_cast<std::uint8_t>(kDarkestPaper + mix % 51),
                                   static_cast<std::uint8_t>(kDarkestPaper + (mix >> 8) % 51),
                                   static_cast<std::uint8_t>(kDarkestPaper + (mix >> 16) % 51)};
    std::vector<std::uint8_t> row(rowBytes);
    for (int x = 0; x < width; ++x) {
        const bool side = x < kFrame || x >= width - kFrame;
        for (int c = 0; c < 3; ++c) row[static_cast<std::size_t>(x) * 3 + static_cast<std::size_t>(c)] = side ? kInk : paper[c];
    }
    for (int y = 0; y < height; ++y) std::memcpy(rgb.data() + static_cast<std::size_t>(y) * rowBytes, row.data(), rowBytes);
    fillRect(rgb, width, height, {0, 0, width, kFrame}, kInk);
    fillRect(rgb, width, height, {0, height - kFrame, width, kFrame}, kInk);

    // Must be the same text that digitCells() lays out, because digits[i] is drawn in cells[i].
    const std::string digits = std::to_string(std::max(0, pageNumber));
    const auto cells = digitCells(width, pageNumber);
    // The first copy is drawn even if the page cuts it off; later ones only where the whole digit
    // fits. At width 720 a digit ends at 72 + 144 = 216, so the second copy needs a height of at
    // least 2616.
    for (int offset = 0; offset == 0 || offset + cells.front().y + cells.front().height <= height; offset += kNumberRepeat) {
        for (std::size_t i = 0; i < cells.size(); ++i) {
            PaintRect cell = cells[i];
            cell.y += offset;
            const unsigned mask = segmentMask(digits[i] - '0');
            const auto parts = segments(cell);
            for (int s = 0; s < 7; ++s)
                if (mask & (1u << s)) fillRect(rgb, width, height, parts[static_cast<std::size_t>(s)], kInk);
        }
    }
    return rgb;
}

void PagePainter::addGrain(std::vector<std::uint8_t>& rgb, int pageNumber) {
    unsigned long long state = sampleMix(static_cast<unsigned long long>(pageNumber) + 91);
    unsigned long long bits = 0;
    int left = 0;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
        // One draw of 64 bits gives eight pixels their grain.
        if (left == 0) {
            bits = state = sampleMix(state);
            left = 8;
        }
        // With kGrain 11 the byte is reduced modulo 23 and shifted to -11 to 11; a byte of 200
        // gives 16 - 11 = 5. One value goes to all three channels, so the grain changes
        // brightness. Ink stays at or below 41 and paper at or above 189.
        const int grain = static_cast<int>(bits & 0xFF) % (2 * kGrain + 1) - kGrain;
        bits >>= 8;
        --left;
        for (std::size_t c = 0; c < 3; ++c) rgb[i + c] = static_cast<std::uint8_t>(std::clamp(rgb[i + c] + grain, 0, 255));
    }
}

}  // namespace apiserver
