#pragma once
#include <string>

namespace platform {

// A font as a value: family, size in points and weight. The system font has the family "System".
struct Font {
    enum class Weight { Regular, Medium, Bold };

    std::string family = "System";
    double size = 17;
    Weight weight = Weight::Regular;

    static Font systemFontOfSize(double size) { return {"System", size, Weight::Regular}; }
    static Font boldSystemFontOfSize(double size) { return {"System", size, Weight::Bold}; }
    static Font fontWithName(const std::string& name, double size) { return {name, size, Weight::Regular}; }

    bool isBold() const { return weight == Weight::Bold; }
    Font withSize(double s) const { return {family, s, weight}; }
    // The height of one line of text (ascent plus descent plus leading) the default measurer uses.
    double lineHeight() const { return size * 1.2; }

    friend bool operator==(const Font& a, const Font& b) = default;
};

}  // namespace platform
