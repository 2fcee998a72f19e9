// Pictures as they arrive from servers and files: PNG, JPEG and GIF bytes decoded under a pixel
// budget (small here, so that each input stays quick), their work counted as they decode: it never
// passes the allowance of their declared size by more than a step. A picture that decodes is
// encoded as PNG and must decode again to the same size; a PNG picture needs nothing after what
// its decoding read (cut there, it decodes the same); JPEG pictures also go through every EXIF
// orientation; a GIF is decoded as a still and as an animation.
#include <cstdint>
#include <string_view>

#include "tests/fuzz/FuzzCheck.h"
#include "platform/graphics/DecodeWork.h"
#include "platform/graphics/GifDecoder.h"
#include "platform/graphics/ImageCodec.h"

using platform::DecodeWork;
using platform::GifDecoder;
using platform::ImageCodec;

namespace {

// The most work a decoding of these bytes may count: its allowance for the largest picture the
// bytes could declare, of the most samples a pixel, and a last step (a row of the widest picture,
// of every scan) past it.
bool withinAllowance(std::size_t size) {
    const std::uint64_t widest = std::uint64_t{0xFFFF} * 0xFFFF;
    return DecodeWork::lastSpentOnThisThread() <=
           DecodeWork::allowance(widest, size, DecodeWork::kMaxSamples) + (std::uint64_t{1} << 32);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (GifDecoder::isGif(bytes)) {
        GifDecoder::Options gifOptions;
        gifOptions.maxPixels = 1u << 20;
        const auto still = GifDecoder::decodeStill(bytes, gifOptions);
        FUZZ_CHECK(still.ok() == still.error.empty());
        const auto animated = GifDecoder::decodeAnimated(bytes, gifOptions);
        FUZZ_CHECK(animated.ok() == animated.error.empty());
        FUZZ_CHECK(withinAllowance(size));
        if (animated.ok()) FUZZ_CHECK(animated.animation.frameCount() * std::uint64_t(animated.animation.firstFrame().pixelWidth()) *
                                          std::uint64_t(animated.animation.firstFrame().pixelHeight()) <= gifOptions.maxPixels);
        return 0;
    }
    const auto format = ImageCodec::sniff(bytes);
    const int orientation = ImageCodec::exifOrientation(bytes);
    FUZZ_CHECK(orientation >= 1 && orientation <= 8);

    ImageCodec::Options options;
    options.maxPixels = 1u << 20;
    const auto result = ImageCodec::decode(bytes, options);
    FUZZ_CHECK(result.ok() == result.error.empty());
    FUZZ_CHECK(withinAllowance(size));
    if (!result.ok()) return 0;
    FUZZ_CHECK(format != ImageCodec::Format::Unknown);
    if (format == ImageCodec::Format::PNG) {
        const std::size_t read = ImageCodec::lastPngBytesReadForTesting();
        FUZZ_CHECK(read <= size);
        const auto cut = ImageCodec::decode(bytes.substr(0, read), options);
        FUZZ_CHECK(cut.ok());
        FUZZ_CHECK(cut.image.pixelWidth() == result.image.pixelWidth());
        FUZZ_CHECK(cut.image.pixelHeight() == result.image.pixelHeight());
    }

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
