#pragma once

namespace platform {

// The main screen: its bounds in points and its scale (pixels per point). Tests and the program
// entry choose the screen; the default is a phone screen 375 points wide and 667 high at scale 2.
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
    // Back to the default phone screen.
    static void reset();
};

}  // namespace platform
