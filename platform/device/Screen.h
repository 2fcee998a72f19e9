#pragma once

namespace platform {

// The main screen: its bounds in points, its scale (pixels per point) and its brightness (0 to 1).
// Tests and the program entry choose the screen; the default is a phone screen 375 points wide and
// 667 high at scale 2, at brightness 0.5.
class Screen {
public:
    struct Size {
        double width = 0;
        double height = 0;
    };
    static Size bounds();
    static double scale();
    static void setBounds(double width, double height);
    static void setScale(double scale);
    static double brightness();
    // Values outside 0 to 1 are taken as the nearest end; a value that is no number is ignored.
    static void setBrightness(double brightness);
    // Back to the default phone screen and brightness.
    static void reset();
};

}  // namespace platform
