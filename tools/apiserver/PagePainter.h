#pragma once
// Paints the stand-in server's page pictures: a light background with a dark frame, and the page
// number in large seven-segment digits at the top, repeated every kNumberRepeat pixels down a tall
// strip so that any screenful of it shows the number. Cheap: rows are filled by copying.
#include <array>
#include <cstdint>
#include <vector>

namespace apiserver {

struct PaintRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

class PagePainter {
public:
    static constexpr int kNumberRepeat = 2400;
    static constexpr std::uint8_t kInk = 30;         // each channel of the digits and the frame
    static constexpr std::uint8_t kDarkestPaper = 200;  // the paper's channels lie in 200 … 250

    // The RGB rows (top first) of a `width` × `height` page showing `pageNumber` (0 or more);
    // empty for sizes that are not positive.
    static std::vector<std::uint8_t> paint(int width, int height, int pageNumber);
    // Adds a grey grain of up to ±kGrain to every pixel of painted rows, the same for the same
    // page number: detail that compresses poorly, which leaves ink and paper apart.
    static constexpr int kGrain = 11;
    static void addGrain(std::vector<std::uint8_t>& rgb, int pageNumber);

    // Where the digits of the number's first copy go on a page `width` wide, left to right.
    static std::vector<PaintRect> digitCells(int width, int pageNumber);
    // The seven segments of a digit cell: top, upper right, lower right, bottom, lower left, upper
    // left, middle.
    static std::array<PaintRect, 7> segments(const PaintRect& cell);
    // The segments a digit lights, as bits 0 (top) to 6 (middle).
    static unsigned segmentMask(int digit);
};

}  // namespace apiserver
