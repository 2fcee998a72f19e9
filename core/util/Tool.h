#pragma once
#include <memory>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/runtime/Clock.h"

namespace platform::ui {
class AttributedString;
class Button;
class View;
}  // namespace platform::ui

// Shared helpers used by many screens, as class-level operations only.
class Tool {
public:
    Tool() = delete;

    // --- Settings store ("Global_UserDefaultsKey_" keys, see SettingsKeys.h) ---
    // NO for an empty key (the store is not asked) and for a key never written.
    static bool getUserDefaultsBoolWithKey(const std::string& key);
    // Stores the boolean and flushes the store before returning; an empty key does nothing. False
    // when the store could not be written (a full disk): the key keeps what it held, and a screen
    // that showed the new value shows the stored one again.
    [[nodiscard]] static bool setUserDefaultsWithKey(const std::string& key, bool boolValue);
    static bool isLandscape();  // the negation of "isPortrait"
    static bool isRightHand();
    static bool isPrefetchDownload();
    static bool isReadDownloading();
    static bool isreadSet();
    static bool isOpenDanMu();
    static bool isWifiOnly();
    static bool isBookShelfModeCover();
    // YES when this build version's defaults were already written (the stored mark names this build
    // version). Only reads: the mark is written with the defaults, by markSettingInitDone.
    static bool isSettingInitDone();
    // Writes `defaults` (an object of key → value) and the mark naming this build version in one
    // write of the settings file: a start that ends midway leaves all of them or none, never the
    // mark without its defaults. False when nothing could be written; the next start tries again.
    [[nodiscard]] static bool markSettingInitDone(const platform::Value& defaults);

    // --- Device probes ---
    // Network type code: 0 none, 1 2G, 2 3G, 3 4G, 5 Wi-Fi (others may appear).
    static int getNetWorkType();
    // "2G", "3G", "4G", "WIFI", "unkonwn" for other types, "unkonwnNetType" with no indicator.
    static std::string getNetWorkStates();
    static bool isVersion7();
    static bool isInstallWX();
    static bool isInstallQQ();

    // --- Time texts (local time) and escaping ---
    static std::string timestampMiSecondString();  // "yyyy-MM-dd HH:mm:ss.SSSSSS" of now
    static std::string bookReadSetDateString();    // "HH:mm" of now
    // Relative time of a "yyyy-MM-dd HH:mm:ss" text: "刚刚", "N分钟前", "今天 HH:mm", "昨天 HH:mm",
    // "MM-dd HH:mm" or "yyyy-MM-dd HH:mm". An unparsable text counts as now.
    static std::string getCommentTimeStr(const std::string& timeString);
    static std::string commentTime(const std::string& timeString) { return getCommentTimeStr(timeString); }
    // Percent-escapes every UTF-8 byte except letters, digits and "-", ".", "_", "~".
    static std::string encodeToPercentEscapeString(const std::string& text);

    // --- Text measurement (the shared text measurer) ---
    // The whole text in the font, grey (110, 110, 110) and with 5 points of line spacing.
    static platform::ui::AttributedString attributedStringWithContent(const std::string& content,
                                                                      const platform::Font& strFont);
    // Height and width of that styled text laid out within the width (unlimited height).
    static double getStringHeightWithStr(const std::string& str, const platform::Font& strFont, double limitWidth);
    static double getStringWidthWithStr(const std::string& str, const platform::Font& strFont, double limitWidth);
    // The box of the text in its font alone within the width and a height of 20,000 (fractions kept).
    static platform::Size getStringSizeWithString(const std::string& string, const platform::Font& strFont,
                                                  double strWith);

    // --- Messages and drawing ---
    // A centred message over the view that fades in, and out 2.0 s later; touches pass through it.
    static void showMessage(const std::string& text, const std::shared_ptr<platform::ui::View>& inView);
    // A picture of the size in points at scale 1 filled with the colour.
    static platform::Image imageWithColor(const platform::Color& color, platform::Size size);
    // A bar background: the main screen's width by 64 points.
    static platform::Image getBarImageWithColor(const platform::Color& color);
    // Border width 1 and clipping on the button's layer, light blue when selected, grey otherwise.
    static void getBtnBorderColor(platform::ui::Button& button, bool isSelect);
};
