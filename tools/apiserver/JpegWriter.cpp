/*
 * Checks the pixel count, compresses in memory with an encoder made for each call, and copies the
 * result into a string.
 */
#include "tools/apiserver/JpegWriter.h"

#include <memory>

#include <turbojpeg.h>

namespace apiserver {

std::string encodeJpegRgb(int width, int height, const std::vector<std::uint8_t>& rgb, int quality) {
    if (width <= 0 || height <= 0 ||
        rgb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3) {
        return {};
    }
    std::unique_ptr<void, int (*)(tjhandle)> encoder(tjInitCompress(), tjDestroy);
    if (!encoder) return {};
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // A pitch of 0 means unpadded rows of width * 3 bytes.
    const int failed = tjCompress2(encoder.get(), rgb.data(), width, 0, height, TJPF_RGB, &buffer, &size, TJSAMP_420,
                                   quality, TJFLAG_ACCURATEDCT);
    // Takes ownership before the failure test, so both returns free the buffer.
    std::unique_ptr<unsigned char, void (*)(unsigned char*)> owned(buffer, tjFree);
    if (failed != 0 || !buffer) return {};
    return std::string(reinterpret_cast<const char*>(buffer), size);
}

}  // namespace apiserver
