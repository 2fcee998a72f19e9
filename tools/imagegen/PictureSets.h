#pragma once
#include <vector>

#include "tools/imagegen/Picture.h"

// The application's pictures, by kind.
namespace imagegen {

// Icon-font glyphs: the back arrow, the tab icons, check marks, sort and station arrows, the collect
// button, the skip button, the brief arrows and the read mark.
std::vector<Picture> glyphPictures();
std::vector<Picture> accountPictures();
// Drawn shapes: the grade stars, the chapter tiles, the page-control thumbs and the placeholders.
std::vector<Picture> shapePictures();
// The launch screen's strips and built-in pictures, and the full-screen placeholders behind the guide.
std::vector<Picture> launchPictures();
// The first-launch guide's pages, for each screen family.
std::vector<Picture> guidePictures();

}  // namespace imagegen
