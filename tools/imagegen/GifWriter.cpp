/*
 * Turns a list of images into one indexed-colour animation in three stages. The first pass checks
 * sizes, reduces colours and gathers a palette common to all frames; giflib then encodes the
 * frames into a string in memory; only a complete result is written to disk. An encoding failure
 * therefore leaves an existing file untouched.
 */
#include "tools/imagegen/GifWriter.h"

#include <gif_lib.h>

#include <cmath>
#include <fstream>
#include <map>

namespace imagegen {
namespace {

// giflib hands back the string given to EGifOpen through UserData. Returning the full length
// reports success; a shorter count would be taken as a write error.
int writeBytes(GifFileType* gif, const GifByteType* data, int length) {
    static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
    return length;
}

// Maps a channel to one of six levels, 0, 51, 102, 153, 204 or 255: 0.3 becomes 1.5, rounds to 2
// and gives 102.
int snap(double channel) { return static_cast<int>(std::lround(std::clamp(channel, 0.0, 1.0) * 5)) * 51; }

}  // namespace

bool writeAnimatedGif(const std::vector<platform::Image>& frames, double delay, const std::filesystem::path& file,
                      std::string& error) {
    if (frames.empty()) {
        error = file.filename().string() + ": no frames";
        return false;
    }
    const int width = frames.front().pixelWidth(), height = frames.front().pixelHeight();
    // Index 0 is transparent; the colours follow in the order they are met.
    std::map<int, int> indexOf;
    // Six levels per channel allow at most 216 colours, so with the transparent entry there are at
    // most 217 and an index fits in one byte.
    std::vector<GifColorType> colours{{0, 0, 0}};
    std::vector<std::vector<GifPixelType>> pixels;
    for (const auto& frame : frames) {
        if (frame.pixelWidth() != width || frame.pixelHeight() != height) {
            error = file.filename().string() + ": frames of different sizes";
            return false;
        }
        std::vector<GifPixelType> indices(static_cast<std::size_t>(width) * height, 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                platform::Color c = frame.colorAt(x, y);
                // Skipped pixels keep the 0 the vector was filled with, the transparent index.
                if (c.alpha < 0.5) continue;
                int r = snap(c.red), g = snap(c.green), b = snap(c.blue);
                int key = (r << 16) | (g << 8) | b;
                // The current palette size is the next free index; emplace leaves an existing
                // entry alone, so a repeated colour reuses its first index.
                auto [it, added] = indexOf.emplace(key, static_cast<int>(colours.size()));
                if (added) colours.push_back({static_cast<GifByteType>(r), static_cast<GifByteType>(g),
                                              static_cast<GifByteType>(b)});
                indices[static_cast<std::size_t>(y) * width + x] = static_cast<GifPixelType>(it->second);
            }
        pixels.push_back(std::move(indices));
    }
    // GIF colour tables need a power-of-two size: 5 entries grow to 8, and 217 to 256, padded with
    // black.
    int mapSize = 2;
    while (mapSize < static_cast<int>(colours.size())) mapSize *= 2;
    colours.resize(static_cast<std::size_t>(mapSize), GifColorType{0, 0, 0});

    std::string bytes;
    int code = 0;
    GifFileType* gif = EGifOpen(&bytes, writeBytes, &code);
    if (!gif) {
        error = file.filename().string() + ": cannot start the GIF encoder";
        return false;
    }
    ColorMapObject* map = GifMakeMapObject(mapSize, colours.data());
    // Extensions belong to GIF89a, and the version must be set before the screen descriptor writes
    // the header.
    EGifSetGifVersion(gif, true);
    bool ok = map && EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_OK;
    // Loop for ever (the application extension that players read).
    const GifByteType loop[] = {1, 0, 0};
    // The block holds a sub-block id of 1 and a 16-bit repeat count, where 0 means endless.
    ok = ok && EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_OK && EGifPutExtensionBlock(gif, 3, loop) == GIF_OK &&
         EGifPutExtensionTrailer(gif) == GIF_OK;
    for (auto& indices : pixels) {
        if (!ok) break;
        GraphicsControlBlock gcb{};
        // Clearing each frame after display stops it showing through the next one's transparent
        // pixels.
        gcb.DisposalMode = DISPOSE_BACKGROUND;
        // GIF delays count hundredths of a second, so 0.125 becomes 13.
        gcb.DelayTime = static_cast<int>(std::lround(delay * 100));
        gcb.TransparentColor = 0;
        GifByteType block[4];
        std::size_t n = EGifGCBToExtension(&gcb, block);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), block) == GIF_OK &&
             EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK &&
             EGifPutLine(gif, indices.data(), width * height) == GIF_OK;
    }
    // Closing also runs after a failure, because it releases the encoder; it writes the trailer
    // too, so its own error counts.
    if (EGifCloseFile(gif, &code) != GIF_OK) ok = false;
    GifFreeMapObject(map);
    if (!ok) {
        error = file.filename().string() + ": cannot encode";
        return false;
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing before the check flushes buffered data, so a late write error is still caught.
    out.close();
    if (!out) {
        error = file.string() + ": cannot write";
        return false;
    }
    return true;
}

}  // namespace imagegen
