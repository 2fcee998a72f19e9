#pragma once
// Operations on texts (UTF-8) that many parts share.
#include <optional>
#include <string>

#include "platform/runtime/Clock.h"

// The text as a local "yyyy-MM-dd HH:mm:ss" time; the empty text gives now; anything that does
// not match gives nothing.
std::optional<platform::Clock::WallTime> date(const std::string& text);
// True when `part` occurs in `text`; the empty part never does.
bool contains(const std::string& text, const std::string& part);
// MD5 of the text's bytes up to the first zero byte, as 32 lower-case hexadecimal digits.
std::string md5(const std::string& text);
// The text without white space and line breaks at either end (Unicode spaces included).
std::string trim(const std::string& text);
