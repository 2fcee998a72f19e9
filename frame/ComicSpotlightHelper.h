#pragma once
// Spotlight entries of comics: choosing one opens the comic.
#include <string>

#include "platform/graphics/Image.h"

class ComicSpotlightHelper {
public:
    static constexpr const char* kDomain = "Lumbrel.Spotlight.comicBook";
    ComicSpotlightHelper() = delete;
    // Indexes the comic (from system 9); without a cover the placeholder picture is the thumbnail.
    static void addComicInSpotlightWithBigbookId(const std::string& bigbookId, const std::string& comicName,
                                                 const std::string& comicBrief, const platform::Image& coverImage);
};
