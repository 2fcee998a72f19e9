#pragma once
// How one reading is shown: orientation, hand, strip or pages, landscape rotation, zoom, bullet
// comments, the chapter version and the network type. Only the orientation and the hand are the
// user's stored settings: their setters write through to the settings store at once (also when
// the value does not change) and answer whether the store took it; the reading shows the value
// either way. A choice made on the reader's panel that the store could not take is put back by
// the panel. Every other field is kept in memory only. Main thread only.
#include <optional>
#include <string>

class CurrentReaderSetup {
public:
    static constexpr double kHalfPi = 1.5707963267948966;
    static constexpr double kThreeHalvesPi = 4.71238898038469;

    bool isRightHand() const { return isRightHand_; }
    [[nodiscard]] bool setIsRightHand(bool value);  // stores "Global_UserDefaultsKey_isRightHand"
    bool isPortrait() const { return isPortrait_; }
    [[nodiscard]] bool setIsPortrait(bool value);   // stores "Global_UserDefaultsKey_isPortrait"

    bool isBarComic = false;          // the chapter list's "sizetype" 4, as recorded
    bool openDanmuSystem = false;     // the comic has bullet comments
    bool isOpenDanmuSystem() const { return openDanmuSystem; }
    int portraintShowType = 0;        // 0 page mode, 1 strip
    double angle = kHalfPi;           // landscape rotation: π/2 or 3π/2
    double zoomScale = 1.0;
    std::optional<std::string> partVersion;
    long long netType = 0;            // 0 none, 1 2G, 2 3G, 3 4G, 5 Wi-Fi

    void setPortraintShowType(int type) { portraintShowType = type; }
    void setAngle(double value) { angle = value; }
    void setZoomScale(double value) { zoomScale = value; }
    void setNetType(long long value) { netType = value; }

    // Portrait pages read with the left hand: chapters and pages run from right to left.
    bool isLeftHandPageMode() const { return isPortrait_ && portraintShowType == 0 && !isRightHand_; }

private:
    bool isRightHand_ = true;
    bool isPortrait_ = true;
};
