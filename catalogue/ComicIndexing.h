#pragma once
// A collected or opened comic offered to the system: as a Spotlight entry (which opens the comic
// when chosen) and as a home-screen shortcut of the kind "comicBook" (at most three, newest last).
#include <optional>
#include <string>

#include "platform/graphics/Image.h"

namespace catalogue {

constexpr const char* kSpotlightDomain = "Lumbrel.Spotlight.comicBook";
constexpr const char* kComicShortcutType = "comicBook";

void addComicInSpotlight(const std::string& bigbookId, const std::string& comicName, const std::string& comicBrief,
                         const platform::Image& coverImage);
void addComicShortcutItem(const std::string& bigbookId, const std::string& comicName, const std::string& comicAuthor);

}  // namespace catalogue
