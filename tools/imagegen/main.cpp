// Draws the application's pictures into a folder (normally resources/):
//   imagegen <folder>
// Glyphs come from the Font Awesome 4 icon font (Debian's fonts-font-awesome); everything else is
// drawn here. scripts/make-pictures.sh installs the font, builds this tool and runs it.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/graphics/PangoText.h"
#include "tools/imagegen/IconGlyph.h"
#include "tools/imagegen/PictureSets.h"

// Exits with 2 for a wrong argument count, 1 when a font is missing or a picture cannot be
// written, and 0 once everything is out. Both font checks come before the folder is created, so a
// failed check leaves the disk as it was.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    // Declared ahead of the font check and held until main returns, so it outlives the drawing
    // below.
    imagegen::IconGlyph::Session iconFont;
    std::string error;
    if (!imagegen::IconGlyph::available(error)) {
        std::fprintf(stderr, "imagegen: %s\n", error.c_str());
        return 1;
    }
    if (!platform::PangoText::fontAvailable()) {
        std::fprintf(stderr, "imagegen: the text face \"%s\" is not installed (fonts-wqy-microhei)\n",
                     platform::PangoText::familyName());
        return 1;
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::vector<imagegen::Picture> pictures;
    // The sets share one function type, which lets the braced list be deduced; a set with another
    // signature would not compile here.
    for (auto set : {imagegen::glyphPictures, imagegen::accountPictures, imagegen::shapePictures,
                     imagegen::launchPictures, imagegen::guidePictures, imagegen::readerPictures,
                     imagegen::panelPictures, imagegen::tipPictures, imagegen::classifyPictures,
                     imagegen::searchPictures, imagegen::downloadListPictures, imagegen::shelfPictures,
                     imagegen::downloadPictures, imagegen::keyboardPictures,
                     imagegen::editorPictures, imagegen::postPictures, imagegen::communityDetailPictures,
                     imagegen::stampPictures, imagegen::boardPictures}) {
        // The vector returned by set() lives until its loop ends, so moving its elements out is
        // sound.
        for (auto& picture : set()) pictures.push_back(std::move(picture));
    }
    std::vector<std::string> written;
    for (const auto& picture : pictures) {
        // The first failure ends the run and leaves the files already written in place.
        if (!imagegen::writePicture(picture, dir, written, error)) {
            std::fprintf(stderr, "imagegen: %s\n", error.c_str());
            return 1;
        }
    }
    if (!imagegen::writeReaderAnimations(dir, written, error)) {
        std::fprintf(stderr, "imagegen: %s\n", error.c_str());
        return 1;
    }
    // The list of written files also goes through writeReaderAnimations, so the two counts can
    // differ.
    std::printf("imagegen: %zu files for %zu pictures in %s\n", written.size(), pictures.size(), dir.c_str());
    return 0;
}
