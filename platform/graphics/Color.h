/*
 * A plain colour value, made from fractions or 8-bit channels and compared with a tolerance.
 */
#pragma once

namespace platform {

// A colour with red, green, blue and alpha components from 0 to 1 (not premultiplied).
struct Color {
    double red = 0, green = 0, blue = 0, alpha = 0;

    static Color clear() { return {0, 0, 0, 0}; }
    static Color black() { return {0, 0, 0, 1}; }
    static Color white() { return {1, 1, 1, 1}; }
    // Only the channels are scaled; nothing is clamped, so 510 gives 2.0.
    static Color rgb(int r, int g, int b, double a = 1.0) { return {r / 255.0, g / 255.0, b / 255.0, a}; }
    Color withAlpha(double a) const { return {red, green, blue, a}; }
    bool isClear() const { return alpha <= 0; }

    // Absorbs rounding yet tells 8-bit steps (about 0.004) apart; clear colours with different
    // channels stay unequal.
    friend bool operator==(const Color& a, const Color& b) {
        auto near = [](double x, double y) { return x - y < 1e-9 && y - x < 1e-9; };
        return near(a.red, b.red) && near(a.green, b.green) && near(a.blue, b.blue) && near(a.alpha, b.alpha);
    }
};

}  // namespace platform
