#include "platform/graphics/GifDecoder.h"

#include <cairo.h>
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/graphics/DecodeWork.h"
#include "platform/graphics/PixelMemory.h"

namespace platform {
namespace {

struct Source {
    const unsigned char* data;
    std::size_t size;
    std::size_t pos = 0;
};

int readBytes(GifFileType* gif, GifByteType* target, int length) {
    auto* source = static_cast<Source*>(gif->UserData);
    if (length <= 0) return 0;
    std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(length), source->size - source->pos);
    std::memcpy(target, source->data + source->pos, n);
    source->pos += n;
    return static_cast<int>(n);
}

struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

std::string gifError(const char* what, int code) {
    const char* text = GifErrorString(code);
    return std::string("GIF: ") + what + (text ? std::string(": ") + text : std::string());
}

// Disposal of a frame before the next is drawn (Graphics Control Extension).
enum class Disposal { Keep, Background, Previous };

struct FrameControl {
    int transparent = NO_TRANSPARENT_COLOR;
    double delay = 0;
    Disposal disposal = Disposal::Keep;
};

FrameControl controlOf(const GifByteType* block, std::size_t length) {
    FrameControl control;
    GraphicsControlBlock gcb{};
    if (DGifExtensionToGCB(length, block, &gcb) != GIF_OK) return control;
    control.transparent = gcb.TransparentColor;
    control.delay = gcb.DelayTime / 100.0;
    if (gcb.DisposalMode == DISPOSE_BACKGROUND) control.disposal = Disposal::Background;
    else if (gcb.DisposalMode == DISPOSE_PREVIOUS) control.disposal = Disposal::Previous;
    return control;
}

// The canvas as cairo's ARGB32 words; GIF pixels are either opaque or clear, so they need no
// premultiplying.
using Canvas = std::vector<std::uint32_t>;

// The part of the canvas a frame covers.
struct FrameArea {
    int left, top, width, height;  // clipped to the canvas
};

// Work units (see DecodeWork) for each pixel giflib decodes and each pixel of a frame made, and for
// each frame however small (its header read, its picture set up and kept: a frame of one pixel
// takes about 3 microseconds).
constexpr std::uint64_t kUnitsPerPixelDecoded = 4;
constexpr std::uint64_t kUnitsPerPixelMade = 2;
constexpr std::uint64_t kUnitsPerFrame = 3'000;

// The bytes of the frame's data that start at `at`: its sub-blocks up to the empty one that ends them
// (or the file's end).
std::uint64_t frameDataBytes(const Source& source, std::size_t at) {
    std::uint64_t bytes = 0;
    while (at < source.size && source.data[at] != 0) {
        bytes += source.data[at];
        at += 1 + std::size_t(source.data[at]);
    }
    return bytes;
}

// The most pixels `bytes` of a frame's data can make: each code takes 3 bits at the least and makes
// at most 4,096 pixels.
std::uint64_t mostPixelsOf(std::uint64_t bytes) { return (bytes * 8 / 3 + 1) * 4096; }

Image imageOf(const Canvas& canvas, int width, int height, double scale) {
    cairo_surface_t* surface = createPixelSurface(width, height, false, false);
    if (!surface) return {};
    cairo_surface_flush(surface);
    unsigned char* bytes = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y)
        std::memcpy(bytes + static_cast<std::size_t>(y) * stride, canvas.data() + static_cast<std::size_t>(y) * width,
                    static_cast<std::size_t>(width) * 4);
    cairo_surface_mark_dirty(surface);
    Image image = Image::fromSurface(surface, scale);
    cairo_surface_destroy(surface);
    return image;
}

GifDecoder::Result decode(std::string_view bytes, const GifDecoder::Options& options, bool firstOnly) {
    GifDecoder::Result result;
    if (bytes.empty()) {
        result.error = "no picture data";
        return result;
    }
    if (!GifDecoder::isGif(bytes)) {
        result.error = "not a GIF picture";
        return result;
    }
    Source source{reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()};
    DecodeWork work;
    work.declare(0, bytes.size());
    int error = 0;
    GifHandle gif(DGifOpen(&source, readBytes, &error));
    if (!gif) {
        result.error = gifError("the header could not be read", error);
        return result;
    }
    const std::uint64_t width = gif->SWidth > 0 ? static_cast<std::uint64_t>(gif->SWidth) : 0;
    const std::uint64_t height = gif->SHeight > 0 ? static_cast<std::uint64_t>(gif->SHeight) : 0;
    const std::uint64_t canvasPixels = width * height;
    if (canvasPixels == 0 || canvasPixels > options.maxPixels) {
        result.error = canvasPixels == 0 ? "GIF: the picture has no size" : "GIF: the picture is larger than the pixel budget";
        return result;
    }
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    Canvas canvas(canvasPixels, 0), saved;
    std::vector<Image> frames;
    std::vector<double> delays;
    FrameControl control, previousControl;
    FrameArea previousRect{0, 0, 0, 0};
    bool havePrevious = false;
    std::vector<GifPixelType> line;

    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &record) != GIF_OK) {
            result.error = gifError("the file is damaged", gif->Error);
            break;
        }
        if (record == TERMINATE_RECORD_TYPE) break;
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif.get(), &code, &block) != GIF_OK) {
                result.error = gifError("an extension is damaged", gif->Error);
                break;
            }
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) control = controlOf(block + 1, block[0]);
            bool ok = true;
            while (block) {
                if (DGifGetExtensionNext(gif.get(), &block) != GIF_OK) {
                    ok = false;
                    break;
                }
            }
            if (!ok) {
                result.error = gifError("an extension is damaged", gif->Error);
                break;
            }
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE) continue;

        if (DGifGetImageDesc(gif.get()) != GIF_OK) {
            result.error = gifError("a frame is damaged", gif->Error);
            break;
        }
        const GifImageDesc& desc = gif->Image;
        const std::uint64_t frameWidth = desc.Width > 0 ? static_cast<std::uint64_t>(desc.Width) : 0;
        const std::uint64_t frameHeight = desc.Height > 0 ? static_cast<std::uint64_t>(desc.Height) : 0;
        if (frameWidth == 0 || frameHeight == 0 || desc.Left < 0 || desc.Top < 0) {
            result.error = "GIF: a frame has no size";
            break;
        }
        if (frameWidth * frameHeight > options.maxPixels ||
            (frames.size() + 1) * canvasPixels > options.maxPixels) {
            result.error = "GIF: the frames are larger than the pixel budget";
            break;
        }
        const ColorMapObject* colours = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        if (!colours) {
            result.error = "GIF: a frame has no colour table";
            break;
        }

        // What the frame before asked to leave behind.
        if (havePrevious) {
            if (previousControl.disposal == Disposal::Background) {
                for (int y = previousRect.top; y < previousRect.top + previousRect.height; ++y)
                    std::fill_n(canvas.begin() + static_cast<std::ptrdiff_t>(y) * w + previousRect.left,
                                previousRect.width, 0u);
            } else if (previousControl.disposal == Disposal::Previous && !saved.empty()) {
                canvas = saved;
            }
        }
        if (control.disposal == Disposal::Previous) saved = canvas;

        FrameArea rect{static_cast<int>(std::min<std::uint64_t>(desc.Left, width)),
                  static_cast<int>(std::min<std::uint64_t>(desc.Top, height)), 0, 0};
        rect.width = static_cast<int>(std::min<std::uint64_t>(frameWidth, width - rect.left));
        rect.height = static_cast<int>(std::min<std::uint64_t>(frameHeight, height - rect.top));

        // Rows in file order; interlaced frames come in four passes. Only the frame's part on the
        // screen is decoded: nothing of a frame wholly off it, and of one that reaches past its
        // right or bottom edge, the data up to its last pixel on the screen (every row before that
        // one whole, as the rows follow each other in the data); the rest is passed over unread.
        std::vector<int> rows;
        rows.reserve(frameHeight);
        if (desc.Interlace) {
            const int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int y = starts[pass]; y < static_cast<int>(frameHeight); y += steps[pass]) rows.push_back(y);
        } else {
            for (int y = 0; y < static_cast<int>(frameHeight); ++y) rows.push_back(y);
        }
        std::size_t rowsToRead = rect.width > 0 ? rows.size() : 0;
        while (rowsToRead > 0 && rows[rowsToRead - 1] >= rect.height) --rowsToRead;
        const std::uint64_t pixelsToDecode = rowsToRead > 0 ? (rowsToRead - 1) * frameWidth + std::uint64_t(rect.width) : 0;
        // What the frame costs is known from its header: its pixels decoded up to its last one on
        // the screen, and its picture made. Its allowance grows by its pixels on the screen (one
        // sample each, an index into its colours) and by the picture made, never by the screen's
        // pixels it leaves as they are nor by those it passes over. A frame whose data can't make
        // the pixels it declares costs nothing.
        if (pixelsToDecode > mostPixelsOf(frameDataBytes(source, source.pos))) {
            result.error = "GIF: a frame has less data than its pixels need";
            break;
        }
        work.allowMore(std::uint64_t(rect.width) * std::uint64_t(rect.height), 1);
        work.allowExactly(canvasPixels * kUnitsPerPixelMade);
        if (!work.spend(kUnitsPerFrame + pixelsToDecode * kUnitsPerPixelDecoded + canvasPixels * kUnitsPerPixelMade)) {
            result.error = std::string("GIF: ") + DecodeWork::kRefusal;
            break;
        }
        line.assign(frameWidth, 0);
        bool ok = true;
        for (std::size_t i = 0; i < rowsToRead; ++i) {
            const int row = rows[i];
            const int length = i + 1 < rowsToRead ? static_cast<int>(frameWidth) : rect.width;
            if (DGifGetLine(gif.get(), line.data(), length) != GIF_OK) {
                ok = false;
                break;
            }
            // An interlaced frame's earlier passes bring rows below the screen too.
            if (row >= rect.height) continue;
            std::uint32_t* target = canvas.data() + static_cast<std::size_t>(rect.top + row) * w + rect.left;
            for (int x = 0; x < rect.width; ++x) {
                int index = line[x];
                if (index == control.transparent || index >= colours->ColorCount) continue;
                const GifColorType& c = colours->Colors[index];
                target[x] = 0xFF000000u | (std::uint32_t(c.Red) << 16) | (std::uint32_t(c.Green) << 8) | c.Blue;
            }
        }
        // The rest of the frame's data passed over unread (giflib passes over it itself once every
        // pixel of the frame is decoded).
        for (GifByteType* block = nullptr; ok && pixelsToDecode < frameWidth * frameHeight;) {
            if (DGifGetCodeNext(gif.get(), &block) != GIF_OK) ok = false;
            else if (!block) break;
        }
        if (!ok) {
            result.error = gifError("a frame is damaged", gif->Error);
            break;
        }
        Image frame = imageOf(canvas, w, h, options.scale);
        if (frame.isNull()) {
            result.error = "GIF: no memory for a frame";
            break;
        }
        frames.push_back(std::move(frame));
        delays.push_back(control.delay);
        previousControl = control;
        previousRect = rect;
        havePrevious = true;
        control = FrameControl{};
        if (firstOnly) break;
    }
    if (!result.error.empty() || frames.empty()) {
        if (result.error.empty()) result.error = "GIF: the file has no frames";
        return result;
    }
    result.animation = AnimatedImage(std::move(frames), std::move(delays));
    return result;
}

}  // namespace

bool GifDecoder::isGif(std::string_view bytes) {
    return bytes.size() >= 6 && (bytes.substr(0, 6) == "GIF87a" || bytes.substr(0, 6) == "GIF89a");
}

GifDecoder::Result GifDecoder::decodeAnimated(std::string_view bytes, const Options& options) {
    return decode(bytes, options, false);
}

GifDecoder::Result GifDecoder::decodeStill(std::string_view bytes, const Options& options) {
    return decode(bytes, options, true);
}

GifDecoder::Result GifDecoder::animatedResource(const std::string& name, const Options& options) {
    auto path = Bundle::pathForResource(name, "gif");
    if (!path) return {AnimatedImage(), "no resource " + name + ".gif"};
    std::string bytes;
    if (!readFile(*path, bytes)) return {AnimatedImage(), "the file could not be read: " + path->filename().string()};
    return decodeAnimated(bytes, options);
}

}  // namespace platform
