// Pictures as they arrive from servers and files: PNG and JPEG bytes decoded under a pixel budget
// (small here, so that each input stays quick). A picture that decodes is encoded as PNG and must
// decode again to the same size; JPEG pictures also go through every EXIF orientation.
#include <cstdint>
#include <string_view>

#include "tests/fuzz/FuzzCheck.h"
#include "platform/graphics/ImageCodec.h"

using platform::ImageCodec;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto format = ImageCodec::sniff(bytes);
    const int orientation = ImageCodec::exifOrientation(bytes);
    FUZZ_CHECK(orientation >= 1 && orientation <= 8);

    ImageCodec::Options options;
    options.maxPixels = 1u << 20;
    const auto result = ImageCodec::decode(bytes, options);
    FUZZ_CHECK(result.ok() == result.error.empty());
    if (!result.ok()) return 0;
    FUZZ_CHECK(format != ImageCodec::Format::Unknown);

    const auto png = ImageCodec::encodePNG(result.image);
    FUZZ_CHECK(png.has_value());
    const auto again = ImageCodec::decode(*png, options);
    FUZZ_CHECK(again.ok());
    FUZZ_CHECK(again.image.pixelWidth() == result.image.pixelWidth());
    FUZZ_CHECK(again.image.pixelHeight() == result.image.pixelHeight());
    if (format == ImageCodec::Format::JPEG) {
        for (int turn = 1; turn <= 8; ++turn) (void)ImageCodec::applyOrientation(result.image, turn);
    }
    return 0;
}
