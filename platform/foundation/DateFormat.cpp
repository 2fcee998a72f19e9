/*
 * Turns times into text and text into times by way of one shared step: tokenize splits the pattern
 * into letter runs and literal pieces, which format writes out and parse matches from left to
 * right. Calendar fields come from the local time zone, through localParts in one direction and
 * mktime in the other. Nothing is kept between calls, so each call splits its pattern anew.
 */
#include "platform/foundation/DateFormat.h"

#include <cstdio>
#include <ctime>
#include <vector>

namespace platform {
namespace {

std::tm localParts(DateFormat::Time t) {
    std::time_t secs = std::chrono::system_clock::to_time_t(t);
    // to_time_t truncates towards zero; pre-1970 times are not used by the system.
    std::tm tm{};
    localtime_r(&secs, &tm);
    return tm;
}

struct Token {
    char letter;   // 0 for literal text
    int count;
    std::string literal;
};

// Each run of one letter becomes a token with its length, and everything else becomes literal
// text: "yyyy-MM" gives y×4, "-", M×2.
std::vector<Token> tokenize(const std::string& pattern) {
    std::vector<Token> tokens;
    for (std::size_t i = 0; i < pattern.size();) {
        char c = pattern[i];
        if (c == '\'') {
            std::size_t end = pattern.find('\'', i + 1);
            // A quote that is never closed takes the rest of the pattern as literal text.
            if (end == std::string::npos) end = pattern.size();
            tokens.push_back({0, 0, pattern.substr(i + 1, end - i - 1)});
            i = end + 1;
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            std::size_t j = i;
            while (j < pattern.size() && pattern[j] == c) ++j;
            tokens.push_back({c, static_cast<int>(j - i), {}});
            i = j;
        } else {
            // Joins neighbouring literal characters into one token, also onto quoted text before
            // them: "'at' HH" gives "at " and H×2.
            if (!tokens.empty() && tokens.back().letter == 0) tokens.back().literal += c;
            else tokens.push_back({0, 0, std::string(1, c)});
            ++i;
        }
    }
    return tokens;
}

// The width is a minimum: 7 at width 2 gives "07", while 123 at width 2 stays "123".
std::string padded(long value, int width) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*ld", width, value);
    return buf;
}

}  // namespace

std::string DateFormat::format(Time t, const std::string& pattern) {
    std::tm tm = localParts(t);
    auto sinceEpoch = t.time_since_epoch();
    // Keeps only the part below a second, since the whole seconds are already in tm.
    long micros = static_cast<long>(std::chrono::duration_cast<std::chrono::microseconds>(sinceEpoch).count() % 1000000);
    if (micros < 0) micros += 1000000;
    std::string out;
    for (const auto& tok : tokenize(pattern)) {
        switch (tok.letter) {
            case 0: out += tok.literal; break;
            // Two letters give the last two digits (2024 becomes "24"); any other count gives the
            // full year, padded to at least that many digits.
            case 'y': out += tok.count == 2 ? padded((tm.tm_year + 1900) % 100, 2) : padded(tm.tm_year + 1900, tok.count); break;
            case 'M': out += padded(tm.tm_mon + 1, tok.count); break;
            case 'd': out += padded(tm.tm_mday, tok.count); break;
            case 'H': out += padded(tm.tm_hour, tok.count); break;
            case 'm': out += padded(tm.tm_min, tok.count); break;
            case 's': out += padded(tm.tm_sec, tok.count); break;
            case 'S': {
                // Fraction digits are cut, not rounded: 5999 µs is "005999", so SSS writes "005".
                // Past six letters, zeros are added.
                std::string digits = padded(micros, 6);
                if (tok.count <= 6) out += digits.substr(0, tok.count);
                else out += digits + std::string(tok.count - 6, '0');
                break;
            }
            // A letter without a meaning is written back unchanged here, whereas parse refuses it.
            default: out += std::string(tok.count, tok.letter); break;
        }
    }
    return out;
}

std::optional<DateFormat::Time> DateFormat::parse(const std::string& text, const std::string& pattern) {
    std::tm tm{};
    // Fields the pattern leaves out keep these starting values, so "HH:mm" alone gives a time on 1
    // January 1970. Day 0 would mean the last day of the month before.
    tm.tm_year = 70;
    tm.tm_mday = 1;
    long micros = 0;
    std::size_t pos = 0;
    for (const auto& tok : tokenize(pattern)) {
        if (tok.letter == 0) {
            // pos never passes the end of the text, which compare needs in order not to throw; a
            // text that ends too early simply compares unequal.
            if (text.compare(pos, tok.literal.size(), tok.literal) != 0) return std::nullopt;
            pos += tok.literal.size();
            continue;
        }
        // Numeric fields take exactly as many digits as letters (a year takes four).
        int width = tok.letter == 'y' && tok.count != 2 ? 4 : tok.count;
        if (pos + width > text.size()) return std::nullopt;
        long value = 0;
        for (int k = 0; k < width; ++k) {
            char c = text[pos + k];
            if (c < '0' || c > '9') return std::nullopt;
            value = value * 10 + (c - '0');
        }
        pos += width;
        switch (tok.letter) {
            // Two-digit years all fall in 2000 to 2099: "24" becomes 2024, stored as 124 because
            // tm counts from 1900.
            case 'y': tm.tm_year = static_cast<int>((tok.count == 2 ? 2000 + value : value) - 1900); break;
            case 'M': if (value < 1 || value > 12) return std::nullopt; tm.tm_mon = static_cast<int>(value - 1); break;
            case 'd': if (value < 1 || value > 31) return std::nullopt; tm.tm_mday = static_cast<int>(value); break;
            case 'H': if (value > 23) return std::nullopt; tm.tm_hour = static_cast<int>(value); break;
            case 'm': if (value > 59) return std::nullopt; tm.tm_min = static_cast<int>(value); break;
            case 's': if (value > 59) return std::nullopt; tm.tm_sec = static_cast<int>(value); break;
            case 'S': {
                // Scales the digits to microseconds by their number: "5" read with S becomes
                // 500000, and "1234567" read with seven letters becomes 123456.
                long v = value;
                for (int k = width; k < 6; ++k) v *= 10;
                for (int k = 6; k < width; ++k) v /= 10;
                micros = v;
                break;
            }
            default: return std::nullopt;
        }
    }
    if (pos != text.size()) return std::nullopt;
    // mktime rewrites the fields it is given, so it works on a copy and the parsed values stay for
    // the comparison below. An isdst of -1 lets it find out whether summer time applies on that
    // date.
    std::tm check = tm;
    check.tm_isdst = -1;
    std::time_t secs = mktime(&check);
    if (secs == static_cast<std::time_t>(-1)) return std::nullopt;
    // mktime normalises 31 February into March: such a date does not exist.
    if (check.tm_mday != tm.tm_mday || check.tm_mon != tm.tm_mon) return std::nullopt;
    return std::chrono::system_clock::from_time_t(secs) + std::chrono::microseconds(micros);
}

DateFormat::Parts DateFormat::parts(Time t) {
    std::tm tm = localParts(t);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

bool DateFormat::sameDay(Time a, Time b) {
    auto pa = parts(a), pb = parts(b);
    return pa.year == pb.year && pa.month == pb.month && pa.day == pb.day;
}

bool DateFormat::sameYear(Time a, Time b) { return parts(a).year == parts(b).year; }

}  // namespace platform
