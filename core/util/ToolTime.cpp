/*
 * Turns the clock and stored times into display text, and percent-escapes text byte by byte.
 */
#include <cstdio>

#include "core/util/Tool.h"
#include "platform/foundation/DateFormat.h"

using platform::DateFormat;

// Every time operation formats through DateFormat, which keeps no state, so they may run on any
// thread.

std::string Tool::timestampMiSecondString() {
    return DateFormat::format(platform::Clock::now(), "yyyy-MM-dd HH:mm:ss.SSSSSS");
}

std::string Tool::bookReadSetDateString() { return DateFormat::format(platform::Clock::now(), "HH:mm"); }

std::string Tool::getCommentTimeStr(const std::string& timeString) {
    auto now = platform::Clock::now();
    auto t = DateFormat::parse(timeString, "yyyy-MM-dd HH:mm:ss").value_or(now);
    double elapsed = std::chrono::duration<double>(now - t).count();
    // The cast cuts towards zero: 3599 s is 0 hours and then 59 minutes. A time in the future
    // gives zero or negative counts and ends as "刚刚", as does an unparsable text, whose elapsed
    // time is 0.
    auto hours = static_cast<long>(elapsed / 3600);
    if (hours <= 0) {
        auto minutes = static_cast<long>(elapsed / 60);
        if (minutes <= 0) return "刚刚";
        char text[32];
        std::snprintf(text, sizeof text, "%ld分钟前", minutes);
        return text;
    }
    if (DateFormat::sameDay(t, now)) return DateFormat::format(t, "'今天 'HH:mm");
    // At 10:00, a text from 23:00 the evening before is 11 hours old and lands here; at 00:30, one
    // from 23:50 was already answered above as 40 minutes.
    if (DateFormat::sameDay(t, now - std::chrono::seconds(86400))) return DateFormat::format(t, "'昨天 'HH:mm");
    if (DateFormat::sameYear(t, now)) return DateFormat::format(t, "MM-dd HH:mm");
    return DateFormat::format(t, "yyyy-MM-dd HH:mm");
}

std::string Tool::encodeToPercentEscapeString(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    // The unsigned type keeps c >> 4 within 0 to 15 for bytes above 0x7F: "é" is the bytes C3 A9
    // and becomes "%C3%A9".
    for (unsigned char c : text) {
        bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '.' || c == '_' || c == '~';
        if (keep) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    return out;
}
