#pragma once
// GIF files written to memory by giflib, for tests and the hostile-file generator.
#include <gif_lib.h>

#include <cstddef>
#include <string>
#include <vector>

namespace testsupport {

inline int appendGifBytes(GifFileType* gif, const GifByteType* data, int length) {
    static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
    return length;
}

// A frame of a GIF: where it lies on the screen, its size, and how many times it comes in a row.
struct GifFrame {
    int left, top, width, height, times;
};

// A GIF of frames of one colour (of two) on a screen of screenWidth × screenHeight: each frame's
// data written once and repeated as it asks.
inline std::string gifOfFrames(int screenWidth, int screenHeight, const std::vector<GifFrame>& frames) {
    std::string out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, appendGifBytes, &error);
    const GifColorType palette[2] = {{255, 255, 255}, {20, 20, 20}};
    ColorMapObject* map = GifMakeMapObject(2, palette);
    EGifPutScreenDesc(gif, screenWidth, screenHeight, 1, 0, map);
    std::string file = out;
    for (const GifFrame& frame : frames) {
        const std::size_t start = out.size();
        EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height, false, nullptr);
        std::vector<GifPixelType> line(static_cast<std::size_t>(frame.width), 1);
        for (int y = 0; y < frame.height; ++y) EGifPutLine(gif, line.data(), frame.width);
        const std::string bytes = out.substr(start);
        for (int i = 0; i < frame.times; ++i) file += bytes;
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return file + ";";
}

}  // namespace testsupport
