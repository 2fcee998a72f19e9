#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/graphics/DecoderMemoryBudget.h"
#include "platform/graphics/Image.h"

namespace platform {

// Turns JPEG and PNG bytes into pictures and pictures back into bytes. The bytes come from servers
// and files, so every failure (truncated or damaged data, an unknown format, a picture larger than
// the pixel budget) is an error text, never a crash; the budget is checked before any pixel memory
// is taken, and a picture declaring more pixels than any camera or scanner makes is refused at its
// header. The decoders' own memory is bounded too: a decoding holds the picture it makes and,
// for a JPEG file of several scans, the coefficients of its whole picture until its last scan (at
// most about a 28-megapixel photo of full colour detail or a 55-megapixel one of halved colour
// detail), taken from the decoders' shared budget (DecoderMemoryBudget) before it starts, with
// the file's bytes, and kept until the picture is handed over. Their work
// is bounded by what they measure while they decode (DecodeWork): the allowance of a picture of
// its declared size, which an ordinary picture of that size never comes near. A JPEG file whose
// scans' headers already show more work is refused before its memory is taken; so is a file cut
// short or whose scans leave a coefficient unsent (read from its markers), and one of hundreds of
// scans. A picture whose data ends before its last row is refused; nothing after its last row is
// read (a PNG's stream may run on far past it). JPEG pictures come out upright:
// their EXIF orientation is applied.
class ImageCodec {
public:
    enum class Format { Unknown, JPEG, PNG };

    // Pictures with more pixels than this are refused (about 30 megapixels, 120 MB decoded).
    static constexpr std::uint64_t kDefaultMaxPixels = 30'000'000;

    struct Options {
        // Pictures with more pixels are refused, except JPEG pictures, which decode at 1/2, 1/4 or
        // 1/8 of their size when that fits.
        std::uint64_t maxPixels = kDefaultMaxPixels;
        // False: a JPEG picture over the budget is refused too (a full-resolution picture asked for).
        bool reduceJPEGToFit = true;
        // True: a PNG picture over the budget is read row by row and made 2, 4 or 8 times smaller
        // each way when that fits, as for a thumbnail (an interlaced one keeps sums of the picture
        // made, twice its memory, until its last pass).
        bool reducePNGToFit = false;
        // Pixels per point of the picture made (the phone's "@2x" pictures have 2).
        double scale = 1.0;
        // Decodings waiting for room in the decoders' memory go in turn: the page a person looks at
        // first (`Visible`), then other pictures for the screen, then those made ahead of need (a
        // thumbnail, a page after the one being read: `Background`).
        DecoderMemoryBudget::Priority priority = DecoderMemoryBudget::Priority::Screen;
        // Set: the decoding waits in this turn instead, which its asker may move while it waits (a
        // page decoded ahead that comes on screen).
        std::shared_ptr<DecoderMemoryBudget::Turn> turn;
    };

    struct Result {
        Image image;        // the null picture on failure
        std::string error;  // empty on success
        bool ok() const { return !image.isNull(); }
    };

    static Format sniff(std::string_view bytes);

    // A structural check of JPEG or PNG bytes that decodes no pixel, cheap enough for every page
    // of a download: the signature, a header whose picture size the decoder accepts (not 0, within
    // `maxPixels`, for JPEG at 1/8 of its size at the least), every segment or chunk whole up to the end marker (JPEG EOI, PNG IEND), and for
    // PNG every chunk's CRC. The empty text when the bytes pass, else why they don't.
    static std::string structuralProblem(std::string_view bytes, std::uint64_t maxPixels = kDefaultMaxPixels);
    static bool isStructurallyWhole(std::string_view bytes) { return structuralProblem(bytes).empty(); }
    static Result decode(std::string_view bytes, const Options& options);
    static Result decode(std::string_view bytes) { return decode(bytes, Options{}); }
    static Result decodeFile(const std::filesystem::path& path, const Options& options);
    // The most memory libpng held at once in the last PNG decoding on the calling thread (its own
    // structures and chunk buffers, not the picture's pixels), for checks of hostile pictures.
    static std::size_t lastPngDecoderPeakBytesForTesting();
    // The bytes of its file the last PNG decoding on the calling thread read (none after the
    // picture's last row).
    static std::size_t lastPngBytesReadForTesting();
    // The steps the last JPEG decoding on the calling thread took (calls of libjpeg's progress
    // monitor: rows of coefficient blocks read from its scans and rows of pixels made).
    static std::uint64_t lastJpegDecoderStepsForTesting();

    // JPEG bytes at a quality from 0 (smallest) to 1 (best); transparent areas come out black, as
    // on the phone. None for the null picture.
    static std::optional<std::string> encodeJPEG(const Image& image, double quality);
    // PNG bytes (alpha kept). None for the null picture.
    static std::optional<std::string> encodePNG(const Image& image);

    // The EXIF orientation (1 to 8) of JPEG bytes; 1 when there is none or it can't be read.
    static int exifOrientation(std::string_view jpegBytes);
    // The JPEG bytes with an EXIF block naming the orientation (1 to 8), as a camera writes a photo
    // taken turned; other bytes, or another orientation, come back as they are.
    static std::string withExifOrientation(const std::string& jpegBytes, int orientation);
    // The picture turned and mirrored as an EXIF orientation (1 to 8) asks; others leave it as it is.
    static Image applyOrientation(const Image& image, int orientation);

    // Installs the loader of `Image::named`: the application's resources through a fresh
    // `ResourcePictureLoader` (which logs each missing name once).
    static void installNamedLoader();
};

}  // namespace platform
