#include "platform/graphics/ImageCodec.h"

// libjpeg needs FILE from <cstdio> before its header.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <csetjmp>
#include <climits>
#include <malloc.h>

#include <cairo.h>
#include <jpeglib.h>
#include <jerror.h>
// The entropy decoder's interface, through which the decisions of arithmetic-coded scans are counted.
#include <jpegint.h>
#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/foundation/HomeFolder.h"
#include "platform/graphics/DecodeWork.h"
#include "platform/graphics/DecoderMemoryBudget.h"
#include "platform/graphics/JpegScanData.h"
#include "platform/graphics/PixelMemory.h"
#include "platform/graphics/ResourcePictureLoader.h"

namespace platform {
namespace {

constexpr std::size_t kMessageLength = 200;

// The outcome of the C-level decoders: a surface of their own, or an error text.
struct RawDecode {
    cairo_surface_t* surface = nullptr;
    int orientation = 1;
    bool opaque = false;  // no pixel can be transparent
    char message[kMessageLength + 120] = {0};
    // The decoder's share of the process's decoder memory (kept here, out of the decoder's own
    // frame, which its errors jump back into): the file's bytes and what the decoder holds while it
    // runs, then the picture made until it is handed to the caller.
    DecoderMemoryBudget::Share decoderMemory;
    // The decoding's work so far, against its allowance (kept here for the same reason).
    DecodeWork work;
};

void setMessage(RawDecode& out, const char* text) {
    std::snprintf(out.message, sizeof out.message, "%s", text);
}

bool overBudget(std::uint64_t width, std::uint64_t height, std::uint64_t maxPixels) {
    return width == 0 || height == 0 || width > 0x7FFF || height > 0x7FFF || width * height > maxPixels;
}

// --- EXIF orientation out of an APP1 segment's payload ---

int orientationFromExif(const unsigned char* p, std::size_t n) {
    if (n < 14 || std::memcmp(p, "Exif\0\0", 6) != 0) return 1;
    p += 6;
    n -= 6;
    bool little;
    if (p[0] == 'I' && p[1] == 'I') little = true;
    else if (p[0] == 'M' && p[1] == 'M') little = false;
    else return 1;
    auto u16 = [&](std::size_t at) -> unsigned {
        return little ? p[at] | (p[at + 1] << 8) : (p[at] << 8) | p[at + 1];
    };
    auto u32 = [&](std::size_t at) -> std::uint32_t {
        return little ? std::uint32_t(p[at]) | (std::uint32_t(p[at + 1]) << 8) | (std::uint32_t(p[at + 2]) << 16) |
                            (std::uint32_t(p[at + 3]) << 24)
                      : (std::uint32_t(p[at]) << 24) | (std::uint32_t(p[at + 1]) << 16) |
                            (std::uint32_t(p[at + 2]) << 8) | std::uint32_t(p[at + 3]);
    };
    if (u16(2) != 42) return 1;
    std::uint32_t ifd = u32(4);
    if (ifd > n || n - ifd < 2) return 1;
    unsigned count = u16(ifd);
    for (unsigned i = 0; i < count; ++i) {
        std::size_t entry = ifd + 2 + std::size_t(i) * 12;
        if (entry + 12 > n) return 1;
        if (u16(entry) == 0x0112) {
            unsigned type = u16(entry + 2);
            unsigned value = type == 3 ? u16(entry + 8) : type == 4 ? u32(entry + 8) : 0;
            return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
        }
    }
    return 1;
}

// --- JPEG through libjpeg, errors through setjmp/longjmp ---

// Real files have about ten scans; each scan is a pass over the whole picture, so a file repeating
// scans costs time in proportion to them and is refused past this many.
constexpr int kMaxJpegScans = 200;
// Work units (see DecodeWork) for each byte of data libjpeg reads (a Huffman code's bits each take a
// step) and for each sample of each pixel made (the inverse transform, the colour's upsampling and
// conversion, the row's copy).
constexpr std::uint64_t kJpegUnitsPerByteRead = 60;
constexpr std::uint64_t kJpegUnitsPerSampleMade = 5;
// Warnings (damaged data the decoder works around) past which a file is refused rather than mended.
constexpr long kMaxJpegWarnings = 100;
// What libjpeg may hold beside a multi-scan picture's coefficients: its tables and the few rows of
// blocks and samples it works on, a few megabytes for the widest picture.
constexpr std::uint64_t kJpegWorkingBytes = std::uint64_t{32} << 20;

struct JpegErrors {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Steps the last JPEG decoding on this thread took: rows of coefficient blocks read from the scans
// and rows of pixels made, as libjpeg reports its progress.
thread_local std::uint64_t lastJpegSteps = 0;

constexpr const char* kTooMuchDecoderMemory = "the picture needs more decoder memory than a decoder may hold";
// The most a file of several scans may keep of coefficients: about a 28-megapixel photo of full
// colour detail or a 55-megapixel one of halved colour detail.
constexpr std::uint64_t kMaxJpegCoefficientBytes = std::uint64_t{160} << 20;

[[noreturn]] void jpegFail(j_common_ptr info, const char* text) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    std::snprintf(errors->message, sizeof errors->message, "%s", text);
    std::longjmp(errors->jump, 1);
}

void jpegErrorExit(j_common_ptr info) {
    const int code = info->err->msg_code;
    if (code == JERR_NO_BACKING_STORE || code == JERR_OUT_OF_MEMORY)
        jpegFail(info, kTooMuchDecoderMemory);
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

void jpegEmitMessage(j_common_ptr info, int level) {
    if (level >= 0) return;
    // The data ended early (no more bytes, or a marker where the scan's data should go on): libjpeg
    // would pad the rest of the picture with grey and carry on.
    const int code = info->err->msg_code;
    if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER) jpegFail(info, "the data ends before the picture does");
    if (++info->err->num_warnings > kMaxJpegWarnings) jpegFail(info, "the data is damaged throughout");
}

constexpr const char* kMorePixelsThanAnyPicture = "the picture declares more pixels than any camera or scanner makes";
constexpr const char* kTooManyScans = "the picture has more scans than a picture needs";

// libjpeg's progress monitor, which counts the decoding's work as it goes (see DecodeWork): called
// before each read of a row of a scan's blocks while a file of several scans is read, and before
// each row of pixels is made. What an arithmetic-coded scan decides is in its data, not in its
// header: its entropy decoder is wrapped, and each block it decodes is counted by the coefficients
// it decided (up to the last one of its band it leaves set).
struct JpegProgress {
    jpeg_progress_mgr mgr{};
    DecodeWork* work = nullptr;
    std::size_t fileBytes = 0;
    // The data read so far.
    std::size_t bytesCounted = 0;
    // The scan being read and what reading one row of its blocks costs (Huffman coding).
    int scan = 0;
    std::uint64_t scanRowUnits = 0;
    // Arithmetic coding: the entropy decoder's own block decoding, and what the blocks it decoded
    // since the last count cost.
    boolean (*decodeBlocks)(j_decompress_ptr, JBLOCKROW*) = nullptr;
    std::uint64_t decodedUnits = 0;
    // Making pixels: what making them all costs, and what the rows made so far cost.
    bool making = false;
    std::uint64_t makingUnits = 0;
    std::uint64_t madeUnits = 0;
};

// The arithmetic decoder's decoding of one MCU, counted: each block by the coefficients of the
// scan's band up to the last one set (each one before it took a decision at the least).
boolean countedArithmeticBlocks(j_decompress_ptr info, JBLOCKROW* blocks) {
    auto* progress = reinterpret_cast<JpegProgress*>(info->progress);
    const boolean decoded = progress->decodeBlocks(info, blocks);
    const int start = std::clamp(info->Ss, 0, DCTSIZE2 - 1), end = std::clamp(info->Se, start, DCTSIZE2 - 1);
    for (int b = 0; b < info->blocks_in_MCU; ++b) {
        const JCOEF* block = blocks[b][0];
        int last = end;
        while (last > start && block[jpeg_natural_order[last]] == 0) --last;
        progress->decodedUnits += jpegPassUnitsPerBlock(true, false, static_cast<unsigned>(start), static_cast<unsigned>(last));
    }
    return decoded;
}

// Puts the counting in front of the arithmetic decoder, which each scan sets up anew.
void countArithmeticBlocks(jpeg_decompress_struct& info, JpegProgress& progress) {
    if (!info.arith_code || !info.entropy || !info.entropy->decode_mcu) return;
    if (info.entropy->decode_mcu == countedArithmeticBlocks) return;
    progress.decodeBlocks = info.entropy->decode_mcu;
    info.entropy->decode_mcu = countedArithmeticBlocks;
}

// What one pass of the scan being read costs on each of its blocks.
std::uint64_t currentPassUnitsPerBlock(const jpeg_decompress_struct& info) {
    return jpegPassUnitsPerBlock(info.arith_code, info.progressive_mode && info.Ah != 0,
                                 static_cast<unsigned>(info.Ss), static_cast<unsigned>(info.Se));
}

void jpegProgress(j_common_ptr common) {
    ++lastJpegSteps;
    if (!common->is_decompressor) return;
    auto* info = reinterpret_cast<j_decompress_ptr>(common);
    if (info->input_scan_number > kMaxJpegScans) jpegFail(common, kTooManyScans);
    auto* progress = reinterpret_cast<JpegProgress*>(info->progress);
    if (!progress->work) return;
    countArithmeticBlocks(*info, *progress);
    std::uint64_t units = progress->decodedUnits;
    progress->decodedUnits = 0;
    const std::size_t read = progress->fileBytes - std::min(progress->fileBytes, info->src->bytes_in_buffer);
    if (read > progress->bytesCounted) {
        units += (read - progress->bytesCounted) * kJpegUnitsPerByteRead;
        progress->bytesCounted = read;
    }
    if (progress->making) {
        const std::uint64_t made = info->output_height == 0
                                       ? 0
                                       : progress->makingUnits * info->output_scanline / info->output_height;
        units += made - std::min(made, progress->madeUnits);
        progress->madeUnits = std::max(made, progress->madeUnits);
    } else {
        if (info->input_scan_number != progress->scan) {
            progress->scan = info->input_scan_number;
            // Each read of the scan's data takes a row of its MCUs: this many rows of each
            // component's blocks.
            std::uint64_t blocksPerRow = 0;
            for (int i = 0; i < info->comps_in_scan && i < MAX_COMPS_IN_SCAN; ++i) {
                if (const jpeg_component_info* component = info->cur_comp_info[i])
                    blocksPerRow += std::uint64_t(component->width_in_blocks) *
                                    static_cast<std::uint64_t>(component->v_samp_factor);
            }
            // Arithmetic-coded blocks are counted as they are decoded.
            progress->scanRowUnits = info->arith_code ? 0 : blocksPerRow * currentPassUnitsPerBlock(*info);
        }
        units += progress->scanRowUnits;
    }
    if (!progress->work->spend(units)) jpegFail(common, DecodeWork::kRefusal);
}

// An ARGB32 surface for a decoder, its rows packed (stride = width × 4). Unless `cleared`, its memory
// is left as it comes, for a decoder that writes every byte of every row: a new cairo surface
// starts transparent, a pass over every byte of the picture that such a decoder then writes over.
// Null when the memory can't be had.
cairo_surface_t* surfaceForDecoding(int width, int height, bool cleared) {
    if (width <= 0 || cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width) != width * 4) return nullptr;
    return createPixelSurface(width, height, false, cleared);
}

// The smallest of 2, 4 and 8 that brings the picture within the budget (the scaled sides rounded
// up, as libjpeg does), or 0 when none does.
unsigned scaleDenominator(std::uint64_t width, std::uint64_t height, std::uint64_t maxPixels) {
    if (width == 0 || height == 0) return 0;
    for (unsigned denom : {2u, 4u, 8u}) {
        const std::uint64_t w = (width + denom - 1) / denom, h = (height + denom - 1) / denom;
        if (!overBudget(w, h, maxPixels)) return denom;
    }
    return 0;
}

// The coefficients a multi-scan picture keeps whole until its last scan, in bytes (libjpeg holds
// every component's blocks, its rows and columns rounded up to its sampling factors), and the
// blocks its scans must fill.
struct JpegCoefficients {
    std::uint64_t bytes = 0;
    std::uint64_t blocks = 0;
};

JpegCoefficients jpegCoefficients(const jpeg_decompress_struct& info) {
    JpegCoefficients out;
    for (int c = 0; c < info.num_components; ++c) {
        const jpeg_component_info& component = info.comp_info[c];
        const auto roundUp = [](std::uint64_t value, std::uint64_t factor) {
            return factor == 0 ? value : (value + factor - 1) / factor * factor;
        };
        const std::uint64_t columns = component.width_in_blocks, rows = component.height_in_blocks;
        out.blocks += columns * rows;
        out.bytes += roundUp(columns, static_cast<std::uint64_t>(component.h_samp_factor)) *
                     roundUp(rows, static_cast<std::uint64_t>(component.v_samp_factor)) * sizeof(JBLOCK);
    }
    return out;
}

// The least work a file's scans will take, read from their headers before any is decoded: what the
// meter counts while the scans are read, without their data's bytes and, for arithmetic-coded scans,
// with a single decision a block (what each decides is in its data).
std::uint64_t jpegScansUnits(const jpeg_decompress_struct& info, const JpegScanData& scans) {
    std::uint64_t units = 0;
    for (const JpegScanHeader& scan : scans.scans) {
        std::uint64_t blocks = 0;
        for (unsigned i = 0; i < scan.components; ++i)
            for (int c = 0; c < info.num_components; ++c)
                if (static_cast<unsigned>(info.comp_info[c].component_id) == scan.componentIds[i])
                    blocks += std::uint64_t(info.comp_info[c].width_in_blocks) * info.comp_info[c].height_in_blocks;
        units += blocks * jpegPassUnitsPerBlock(info.arith_code, info.progressive_mode && scan.high != 0, scan.start,
                                                info.arith_code ? scan.start : scan.end);
    }
    return units;
}

// What making the pixels costs once the decoding's output is set up: each sample made and, for a
// Huffman-coded file of one scan, taking its blocks, which happens as the rows are made.
std::uint64_t jpegMakingUnits(const jpeg_decompress_struct& info) {
    std::uint64_t units = std::uint64_t(info.output_width) * info.output_height *
                          static_cast<std::uint64_t>(info.num_components) * kJpegUnitsPerSampleMade;
    if (!info.arith_code && !jpeg_has_multiple_scans(const_cast<j_decompress_ptr>(&info))) {
        std::uint64_t blocks = 0;
        for (int c = 0; c < info.num_components; ++c)
            blocks += std::uint64_t(info.comp_info[c].width_in_blocks) * info.comp_info[c].height_in_blocks;
        units += blocks * jpegPassUnitsPerBlock(info.arith_code, false, 0, 63);
    }
    return units;
}

// Why a file of several scans is refused before its scans are read (null: it isn't), from its markers.
// (Its own function, so that what it reads is let go before the decoding's error jumps out.)
const char* scansRefusal(const jpeg_decompress_struct& info, std::string_view bytes, const JpegCoefficients& need,
                         const DecodeWork& work) {
    const JpegScanData scans = jpegScanData(bytes);
    if (!scans.complete || (!info.arith_code && need.blocks / 8 > scans.firstPassBytes))
        return "the data ends before the picture does";
    if (scans.scans.size() > static_cast<std::size_t>(kMaxJpegScans)) return kTooManyScans;
    if (jpegScansUnits(info, scans) + jpegMakingUnits(info) > work.allowance()) return DecodeWork::kRefusal;
    return nullptr;
}

// Takes what the decoder will hold for a picture whose header and output size are known, or fails:
// the picture it makes and, for a file of several scans, its coefficients whole until the last
// scan. A file of several scans must also be whole (read from its markers) and its Huffman-coded
// first scans must have the data to code every block (a bit each at the least); one whose scans'
// headers already show more work than its allowance is refused before anything is taken. What is
// taken counts the file's bytes too, and is kept until the picture is handed over.
void takeJpegDecoderMemory(jpeg_decompress_struct& info, std::string_view bytes, const std::shared_ptr<DecoderMemoryBudget::Turn>& turn,
                           const DecodeWork& work, RawDecode& out) {
    auto* common = reinterpret_cast<j_common_ptr>(&info);
    auto& budget = DecoderMemoryBudget::shared();
    const std::uint64_t pictureBytes = std::uint64_t(info.output_width) * info.output_height * 4;
    std::uint64_t coefficientBytes = 0;
    if (jpeg_has_multiple_scans(&info)) {
        const JpegCoefficients need = jpegCoefficients(info);
        if (need.bytes > kMaxJpegCoefficientBytes) jpegFail(common, kTooMuchDecoderMemory);
        if (const char* refusal = scansRefusal(info, bytes, need, work)) jpegFail(common, refusal);
        coefficientBytes = need.bytes;
    }
    if (!budget.take(coefficientBytes + pictureBytes + bytes.size(), out.decoderMemory, turn))
        jpegFail(common, kTooMuchDecoderMemory);
    // libjpeg's own limit, the coefficients and its row buffers, stops it should it ask for more.
    info.mem->max_memory_to_use =
        static_cast<long>(std::min<std::uint64_t>(coefficientBytes + kJpegWorkingBytes, LONG_MAX));
}

void decodeJpeg(const unsigned char* data, std::size_t size, std::uint64_t maxPixels, bool reduce,
                const std::shared_ptr<DecoderMemoryBudget::Turn>& turn, RawDecode& out) {
    jpeg_decompress_struct info;
    JpegErrors errors;
    errors.message[0] = 0;
    lastJpegSteps = 0;
    cairo_surface_t* volatile surface = nullptr;
    info.err = jpeg_std_error(&errors.mgr);
    errors.mgr.error_exit = jpegErrorExit;
    errors.mgr.emit_message = jpegEmitMessage;
    JpegProgress progress;
    progress.mgr.progress_monitor = jpegProgress;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        out.decoderMemory = {};
        if (surface) cairo_surface_destroy(surface);
        std::snprintf(out.message, sizeof out.message, "JPEG: %s", errors.message);
        return;
    }
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = static_cast<long>(kJpegWorkingBytes);
    info.progress = &progress.mgr;
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&info, TRUE);
    if (std::uint64_t(info.image_width) * info.image_height > DecodeWork::kMaxDeclaredPixels)
        jpegFail(reinterpret_cast<j_common_ptr>(&info), kMorePixelsThanAnyPicture);
    if (overBudget(info.image_width, info.image_height, maxPixels)) {
        // Too many pixels: decoded at 1/2, 1/4 or 1/8 of its size when that fits the budget.
        const unsigned denom = reduce ? scaleDenominator(info.image_width, info.image_height, maxPixels) : 0;
        if (denom == 0) {
            jpeg_destroy_decompress(&info);
            setMessage(out, "JPEG: the picture is larger than the pixel budget");
            return;
        }
        info.scale_num = 1;
        info.scale_denom = denom;
    }
    out.opaque = true;
    for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next) {
        if (m->marker == JPEG_APP0 + 1) {
            int o = orientationFromExif(m->data, m->data_length);
            if (o != 1) {
                out.orientation = o;
                break;
            }
        }
    }
    bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    jpeg_calc_output_dimensions(&info);
    // Each component's blocks are decoded and its samples made: a grey picture has a third of the
    // work of a colour one of its size.
    out.work.declare(std::uint64_t(info.image_width) * info.image_height, size,
                     static_cast<unsigned>(std::max(info.num_components, 1)));
    takeJpegDecoderMemory(info, std::string_view(reinterpret_cast<const char*>(data), size), turn, out.work, out);
    progress.work = &out.work;
    progress.fileBytes = size;
    // A multi-scan file is read to its end here, before any pixel is made.
    jpeg_start_decompress(&info);
    progress.makingUnits = jpegMakingUnits(info);
    progress.making = true;
    // Every row is written whole below: four bytes a pixel, the alpha byte 255.
    surface = surfaceForDecoding(static_cast<int>(info.output_width), static_cast<int>(info.output_height), false);
    if (!surface) {
        jpeg_destroy_decompress(&info);
        setMessage(out, "JPEG: out of memory");
        return;
    }
    unsigned char* pixels = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    JSAMPARRAY cmykRow =
        cmyk ? (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, info.output_width * 4, 1)
             : nullptr;
    bool inverted = info.saw_Adobe_marker;
    while (info.output_scanline < info.output_height) {
        unsigned char* row = pixels + std::size_t(info.output_scanline) * stride;
        if (!cmyk) {
            JSAMPROW target = row;
            jpeg_read_scanlines(&info, &target, 1);
            continue;
        }
        jpeg_read_scanlines(&info, cmykRow, 1);
        const unsigned char* s = cmykRow[0];
        for (unsigned x = 0; x < info.output_width; ++x, s += 4) {
            unsigned c = s[0], m = s[1], y = s[2], k = s[3];
            if (!inverted) { c = 255 - c; m = 255 - m; y = 255 - y; k = 255 - k; }
            row[x * 4 + 0] = static_cast<unsigned char>(y * k / 255);
            row[x * 4 + 1] = static_cast<unsigned char>(m * k / 255);
            row[x * 4 + 2] = static_cast<unsigned char>(c * k / 255);
            row[x * 4 + 3] = 255;
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    cairo_surface_mark_dirty(surface);
    out.surface = surface;
}

// --- PNG through libpng, errors through its longjmp ---

// libpng's own limit for one chunk's data (and for what a compressed chunk opens into). Rows are far
// smaller (at most 0x7FFF pixels of 8 bytes); the picture itself is cairo's, within the pixel budget.
constexpr png_alloc_size_t kPngMaxChunkBytes = 8'000'000;

struct PngSource {
    const unsigned char* data;
    std::size_t size;
    std::size_t position;
    char message[kMessageLength];
    // Set when libpng asked for more than pngMaxAllocation (a chunk whose length field lies).
    bool refusedAllocation;
    // What libpng holds now and the most it held at once, in bytes.
    std::size_t held = 0;
    std::size_t peak = 0;
    // The decoding's work (see DecodeWork) and what each byte of a row read costs.
    DecodeWork* work = nullptr;
    std::uint64_t unitsPerRowByte = 0;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    bool interlaced = false;
    // The reads libpng made.
    std::uint64_t reads = 0;
    // Set once the rows are being read; set when the read stopped after the last row.
    bool readingRows = false;
    bool stoppedAfterRows = false;
};

// The most memory libpng held at once in the last PNG decoding on this thread, and the bytes of its
// file it read.
thread_local std::size_t lastPngPeakBytes = 0;
thread_local std::size_t lastPngBytesRead = 0;

// Keeps the peak and the bytes read of one decoding once it is over, whichever way it ends.
struct PngPeakRecord {
    const PngSource& source;
    ~PngPeakRecord() {
        lastPngPeakBytes = source.peak;
        lastPngBytesRead = source.position;
    }
};

// The most libpng may take in one piece: a chunk's data is never longer than the bytes given.
png_alloc_size_t pngMaxAllocation(const PngSource& source) {
    return std::max<png_alloc_size_t>(kPngMaxChunkBytes, source.size);
}

// libpng takes a chunk's length from its header and would allocate that much before reading the
// data (a 99-byte file can claim 1.3 GB); such a request is refused, and the decoding fails.
png_voidp pngMalloc(png_structp png, png_alloc_size_t size) {
    auto* source = static_cast<PngSource*>(png_get_mem_ptr(png));
    if (size > pngMaxAllocation(*source)) {
        source->refusedAllocation = true;
        return nullptr;
    }
    void* pointer = std::malloc(size);
    if (pointer) {
        source->held += ::malloc_usable_size(pointer);
        source->peak = std::max(source->peak, source->held);
    }
    return pointer;
}

void pngFree(png_structp png, png_voidp pointer) {
    if (!pointer) return;
    static_cast<PngSource*>(png_get_mem_ptr(png))->held -= ::malloc_usable_size(pointer);
    std::free(pointer);
}

// Work units (see DecodeWork) for each read of the file libpng makes (a chunk's header, its CRC, a
// piece of its data) and for each byte it reads (checked against the chunk's CRC).
constexpr std::uint64_t kPngUnitsPerRead = 40;
constexpr std::uint64_t kPngUnitsPerByteRead = 2;

// Whether libpng has read the picture's every row (of an interlaced picture, the last pass's).
bool everyPngRowRead(png_structp png, const PngSource& source) {
    if (!source.readingRows) return false;
    return png_get_current_pass_number(png) > 6 ||
           (!source.interlaced && png_get_current_row_number(png) >= source.height);
}

void pngRead(png_structp png, png_bytep target, png_size_t length) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    // Once the last row is made, nothing more is read: libpng would inflate the rest of the
    // picture's data to the end of its stream, however long it runs past the rows, and then read
    // the chunks after it, none of which the picture needs. The read stops here (readPngRow
    // catches the stop).
    if (everyPngRowRead(png, *source)) {
        source->stoppedAfterRows = true;
        png_error(png, "stopped after the last row");
    }
    if (length > source->size - source->position) png_error(png, "the data ends before the picture does");
    std::memcpy(target, source->data + source->position, length);
    source->position += length;
    ++source->reads;
    if (source->work && !source->work->spend(kPngUnitsPerRead + length * kPngUnitsPerByteRead))
        png_error(png, DecodeWork::kRefusal);
}

void pngError(png_structp png, png_const_charp text) {
    auto* source = static_cast<PngSource*>(png_get_error_ptr(png));
    std::snprintf(source->message, sizeof source->message, "%s", text);
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

// Work units (see DecodeWork) for each byte of a row libpng inflates, unfilters and converts.
constexpr std::uint64_t kPngUnitsPerRowByte = 4;
// The picture data libpng reads at once (its own default is 8 KB): what it inflates of the piece
// read last, after the last row, is at most about a thousand times this.
constexpr std::size_t kPngDataReadBytes = 1024;

// libpng's row callback: after each row read (of an interlaced picture, each row of a pass, which
// holds that pass's columns), its work is counted and the decoding stopped past its allowance.
void pngRowRead(png_structp png, png_uint_32, int pass) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (!source->work) return;
    const std::uint64_t columns =
        !source->interlaced || pass < 0 || pass > 6 ? source->width : PNG_PASS_COLS(source->width, pass);
    if (!source->work->spend(columns * source->unitsPerRowByte)) png_error(png, DecodeWork::kRefusal);
}

// Reads one row (of a picture read pass by pass, one row of a pass). The read of the last one stops
// as it is made (see pngRead): libpng's error jump then comes back here, the picture whole, and
// the decoding goes on without it; any other error goes on to the decoding's own jump.
void readPngRow(png_structp png, png_bytep row, PngSource& source) {
    std::jmp_buf decoding;
    std::memcpy(&decoding, png_jmpbuf(png), sizeof decoding);
    if (setjmp(png_jmpbuf(png))) {
        std::memcpy(png_jmpbuf(png), &decoding, sizeof decoding);
        if (!source.stoppedAfterRows) png_longjmp(png, 1);
        // libpng counts a row once it is done with it: the last one, at most the picture's width.
        if (source.work && !source.work->spend(std::uint64_t(source.width) * source.unitsPerRowByte))
            png_error(png, DecodeWork::kRefusal);
        return;
    }
    png_read_row(png, row, nullptr);
    std::memcpy(png_jmpbuf(png), &decoding, sizeof decoding);
}

// Adds a pixel, its colour premultiplied by its alpha, to the sums of the pixel made of its block.
template <class Sum>
void addPremultiplied(const unsigned char* p, Sum* sum) {
    const unsigned a = p[3];
    for (int c = 0; c < 3; ++c) sum[c] = static_cast<Sum>(sum[c] + (p[c] * a + 127) / 255);
    sum[3] = static_cast<Sum>(sum[3] + a);
}

// The pixel made of a block of `count` pixels: the rounded average of their sums.
template <class Sum>
void storeAverage(const Sum* sum, unsigned count, unsigned char* target) {
    for (int c = 0; c < 4; ++c) target[c] = static_cast<unsigned char>((sum[c] + count / 2) / count);
}

// How many pixels of the picture the pixel made at column `ox` of output row `oy` averages: its block
// of denom × denom, fewer at the right and bottom edges.
unsigned blockPixels(png_uint_32 width, png_uint_32 height, unsigned denom, png_uint_32 ox, png_uint_32 oy) {
    return std::min<png_uint_32>(denom, width - ox * denom) * std::min<png_uint_32>(denom, height - oy * denom);
}

// Reads a non-interlaced picture row by row into a surface `denom` times smaller each way: each
// pixel made is the average of its block of denom × denom pixels (fewer at the right and bottom
// edges), in premultiplied colour. Only one row of the picture is held at a time.
void readPngReduced(png_structp png, PngSource& source, png_uint_32 width, png_uint_32 height, unsigned denom,
                    unsigned char* row, std::uint32_t* sums, unsigned char* pixels, int stride) {
    const png_uint_32 outWidth = (width + denom - 1) / denom;
    for (png_uint_32 y = 0; y < height; ++y) {
        readPngRow(png, row, source);
        const unsigned char* p = row;
        for (png_uint_32 x = 0; x < width; ++x, p += 4) addPremultiplied(p, sums + std::size_t(x / denom) * 4);
        if ((y + 1) % denom != 0 && y + 1 != height) continue;
        unsigned char* target = pixels + std::size_t(y / denom) * stride;
        for (png_uint_32 ox = 0; ox < outWidth; ++ox) {
            std::uint32_t* sum = sums + std::size_t(ox) * 4;
            storeAverage(sum, blockPixels(width, height, denom, ox, y / denom), target + ox * 4);
            std::fill(sum, sum + 4, 0u);
        }
    }
}

// The same for an interlaced picture, whose seven passes each bring pixels spread over the whole
// picture: the sums of every pixel made are kept until the last pass (two bytes a channel, as a
// block of at most 8 × 8 pixels of at most 255 adds up to less than 65,536), twice the memory of
// the picture made. Only one row of a pass is held at a time.
void readPngInterlacedReduced(png_structp png, PngSource& source, png_uint_32 width, png_uint_32 height,
                              unsigned denom, unsigned char* row, std::uint16_t* sums, unsigned char* pixels,
                              int stride) {
    const png_uint_32 outWidth = (width + denom - 1) / denom, outHeight = (height + denom - 1) / denom;
    for (int pass = 0; pass < 7; ++pass) {
        const png_uint_32 columns = PNG_PASS_COLS(width, pass), rows = PNG_PASS_ROWS(height, pass);
        if (columns == 0 || rows == 0) continue;  // libpng skips such a pass too
        for (png_uint_32 r = 0; r < rows; ++r) {
            readPngRow(png, row, source);
            const png_uint_32 y = PNG_ROW_FROM_PASS_ROW(r, pass);
            std::uint16_t* sumRow = sums + std::size_t(y / denom) * outWidth * 4;
            const unsigned char* p = row;
            for (png_uint_32 i = 0; i < columns; ++i, p += 4)
                addPremultiplied(p, sumRow + std::size_t(PNG_COL_FROM_PASS_COL(i, pass) / denom) * 4);
        }
    }
    for (png_uint_32 oy = 0; oy < outHeight; ++oy) {
        unsigned char* target = pixels + std::size_t(oy) * stride;
        const std::uint16_t* sumRow = sums + std::size_t(oy) * outWidth * 4;
        for (png_uint_32 ox = 0; ox < outWidth; ++ox)
            storeAverage(sumRow + std::size_t(ox) * 4, blockPixels(width, height, denom, ox, oy), target + ox * 4);
    }
}

void decodePng(const unsigned char* data, std::size_t size, std::uint64_t maxPixels, bool reduce,
               const std::shared_ptr<DecoderMemoryBudget::Turn>& turn, RawDecode& out) {
    PngSource source{data, size, 0, {0}, false};
    const PngPeakRecord peakRecord{source};
    png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &source, pngError, pngWarning, &source,
                                               pngMalloc, pngFree);
    if (!png) {
        setMessage(out, "PNG: out of memory");
        return;
    }
    png_infop info = png_create_info_struct(png);
    cairo_surface_t* volatile surface = nullptr;
    png_bytep* volatile rows = nullptr;
    unsigned char* volatile reducedRow = nullptr;
    void* volatile reducedSums = nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        std::free(rows);
        std::free(reducedRow);
        std::free(reducedSums);
        if (surface) cairo_surface_destroy(surface);
        out.decoderMemory = {};
        const char* reason = source.refusedAllocation ? "a chunk claims more memory than the decoder allows"
                             : source.message[0]      ? source.message
                                                      : "damaged data";
        std::snprintf(out.message, sizeof out.message, "PNG: %s", reason);
        return;
    }
    png_set_read_fn(png, &source, pngRead);
    png_set_chunk_malloc_max(png, pngMaxAllocation(source));
    png_set_user_limits(png, 0x7FFF, 0x7FFF);
    // Skipped unread, as nothing here reads them: libpng would keep every text (up to a thousand,
    // each inflated up to the chunk limit, so a 2 MB file could hold gigabytes) and the other
    // variable-length chunks that only describe the picture.
    static constexpr png_byte kUnreadChunks[] = "eXIf\0iCCP\0iTXt\0pCAL\0sCAL\0sPLT\0tEXt\0zTXt";
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kUnreadChunks, 8);
    png_read_info(png, info);
    png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    if (std::uint64_t(width) * height > DecodeWork::kMaxDeclaredPixels) png_error(png, kMorePixelsThanAnyPicture);
    out.work.declare(std::uint64_t(width) * height, size);
    source.work = &out.work;
    source.width = width;
    source.height = height;
    source.interlaced = interlaced;
    // What was read before the header declared the allowance (the chunks before the picture data).
    if (!out.work.spend(source.reads * kPngUnitsPerRead + source.position * kPngUnitsPerByteRead))
        png_error(png, DecodeWork::kRefusal);
    // The bytes of a pixel as stored (up to eight: 16-bit colour with alpha), each inflated,
    // unfiltered and converted.
    source.unitsPerRowByte = kPngUnitsPerRowByte *
                             std::max<std::uint64_t>(1, (std::uint64_t(png_get_channels(png, info)) *
                                                             png_get_bit_depth(png, info) + 7) / 8);
    png_set_read_status_fn(png, pngRowRead);
    // Over the budget, a picture may be read reduced.
    unsigned denom = 1;
    if (overBudget(width, height, maxPixels)) {
        denom = reduce ? scaleDenominator(width, height, maxPixels) : 0;
        if (denom == 0) {
            png_destroy_read_struct(&png, &info, nullptr);
            setMessage(out, "PNG: the picture is larger than the pixel budget");
            return;
        }
    }
    int colorType = png_get_color_type(png, info);
    out.opaque = (colorType == PNG_COLOR_TYPE_RGB || colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_PALETTE) &&
                 !png_get_valid(png, info, PNG_INFO_tRNS);
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (png_get_bit_depth(png, info) == 16) png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    // Reduced, an interlaced picture's passes are read as they come, each pixel added where it falls.
    const bool passByPass = interlaced && denom > 1;
    if (!passByPass) png_set_interlace_handling(png);
    // The picture data is read in small pieces, so that what libpng inflates of the last piece
    // after the last row (before the read stops, see pngRead) stays small.
    png_set_compression_buffer_size(png, kPngDataReadBytes);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != std::size_t(width) * 4) png_error(png, "unsupported pixel layout");
    source.readingRows = true;
    // What the decoding holds beside libpng's own buffers: the picture made and, read reduced
    // pass by pass, the sums of its pixels.
    const std::uint64_t outPixels = std::uint64_t((width + denom - 1) / denom) * ((height + denom - 1) / denom);
    const std::uint64_t holds = outPixels * 4 + (interlaced && denom > 1 ? outPixels * 4 * sizeof(std::uint16_t) : 0);
    if (!DecoderMemoryBudget::shared().take(holds + size, out.decoderMemory, turn))
        png_error(png, "the picture needs more decoder memory than a decoder may hold");
    if (denom > 1) {
        const png_uint_32 outWidth = (width + denom - 1) / denom, outHeight = (height + denom - 1) / denom;
        surface = surfaceForDecoding(static_cast<int>(outWidth), static_cast<int>(outHeight), false);
        reducedRow = static_cast<unsigned char*>(std::malloc(std::size_t(width) * 4));
        reducedSums = passByPass ? std::calloc(std::size_t(outWidth) * outHeight * 4, sizeof(std::uint16_t))
                                 : std::calloc(std::size_t(outWidth) * 4, sizeof(std::uint32_t));
        if (!surface || !reducedRow || !reducedSums) png_error(png, "out of memory");
        if (passByPass) {
            readPngInterlacedReduced(png, source, width, height, denom, reducedRow,
                                     static_cast<std::uint16_t*>(reducedSums), cairo_image_surface_get_data(surface),
                                     cairo_image_surface_get_stride(surface));
        } else {
            readPngReduced(png, source, width, height, denom, reducedRow, static_cast<std::uint32_t*>(reducedSums),
                           cairo_image_surface_get_data(surface), cairo_image_surface_get_stride(surface));
        }
        // Nothing after the last row is read (see pngRead).
        png_destroy_read_struct(&png, &info, nullptr);
        std::free(reducedRow);
        std::free(reducedSums);
        cairo_surface_mark_dirty(surface);
        out.surface = surface;
        return;
    }
    // Every row is written whole (four bytes a pixel, as checked above); an interlaced picture's
    // passes each write their own pixels (libpng goes over every row in each of its seven passes),
    // so its surface starts cleared.
    surface = surfaceForDecoding(static_cast<int>(width), static_cast<int>(height), interlaced);
    if (!surface) png_error(png, "out of memory");
    unsigned char* pixels = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    rows = static_cast<png_bytep*>(std::calloc(height, sizeof(png_bytep)));
    if (!rows) png_error(png, "out of memory");
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixels + std::size_t(y) * stride;
    const int passes = interlaced ? 7 : 1;
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y) readPngRow(png, rows[y], source);
    // Nothing after the last row is read (see pngRead).
    png_destroy_read_struct(&png, &info, nullptr);
    std::free(rows);
    // cairo keeps colour premultiplied by alpha.
    for (png_uint_32 y = 0; y < height; ++y) {
        unsigned char* p = pixels + std::size_t(y) * stride;
        for (png_uint_32 x = 0; x < width; ++x, p += 4) {
            unsigned a = p[3];
            if (a == 255) continue;
            p[0] = static_cast<unsigned char>((p[0] * a + 127) / 255);
            p[1] = static_cast<unsigned char>((p[1] * a + 127) / 255);
            p[2] = static_cast<unsigned char>((p[2] * a + 127) / 255);
        }
    }
    cairo_surface_mark_dirty(surface);
    out.surface = surface;
}

cairo_status_t appendToString(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::size_t ImageCodec::lastPngDecoderPeakBytesForTesting() { return lastPngPeakBytes; }
std::size_t ImageCodec::lastPngBytesReadForTesting() { return lastPngBytesRead; }
std::uint64_t ImageCodec::lastJpegDecoderStepsForTesting() { return lastJpegSteps; }

ImageCodec::Format ImageCodec::sniff(std::string_view bytes) {
    if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF)
        return Format::JPEG;
    if (bytes.size() >= 8 && png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) == 0)
        return Format::PNG;
    return Format::Unknown;
}

ImageCodec::Result ImageCodec::decode(std::string_view bytes, const Options& options) {
    Result result;
    // Released as the result is handed over: the picture made (and turned upright) is counted in
    // the decoders' memory until then.
    RawDecode raw;
    const auto turn = options.turn ? options.turn : std::make_shared<DecoderMemoryBudget::Turn>(options.priority);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    switch (sniff(bytes)) {
        case Format::JPEG:
            decodeJpeg(data, bytes.size(), options.maxPixels, options.reduceJPEGToFit, turn, raw);
            break;
        case Format::PNG:
            decodePng(data, bytes.size(), options.maxPixels, options.reducePNGToFit, turn, raw);
            break;
        case Format::Unknown:
            result.error = bytes.empty() ? "no picture data" : "not a JPEG or PNG picture";
            return result;
    }
    if (!raw.surface) {
        result.error = raw.message[0] ? raw.message : "the picture could not be decoded";
        return result;
    }
    Image image = Image::fromSurface(raw.surface, options.scale);
    cairo_surface_destroy(raw.surface);
    result.image = applyOrientation(image, raw.orientation).withOpaque(raw.opaque);
    if (result.image.isNull()) result.error = "the picture could not be decoded";
    return result;
}

ImageCodec::Result ImageCodec::decodeFile(const std::filesystem::path& path, const Options& options) {
    std::string bytes;
    if (!readFile(path, bytes)) return {Image(), "the file could not be read: " + path.filename().string()};
    return decode(bytes, options);
}

std::optional<std::string> ImageCodec::encodeJPEG(const Image& image, double quality) {
    if (image.isNull() || image.pixelWidth() == 0 || image.pixelHeight() == 0) return std::nullopt;
    // Premultiplied pixels read without alpha are the picture over black, as the phone encodes it.
    cairo_surface_t* surface = image.cairoSurface();
    cairo_surface_flush(surface);
    tjhandle handle = tjInitCompress();
    if (!handle) return std::nullopt;
    unsigned char* jpeg = nullptr;
    unsigned long jpegSize = 0;
    int q = std::clamp(static_cast<int>(std::lround(quality * 100)), 1, 100);
    int rc = tjCompress2(handle, cairo_image_surface_get_data(surface), image.pixelWidth(),
                         cairo_image_surface_get_stride(surface), image.pixelHeight(), TJPF_BGRX, &jpeg, &jpegSize,
                         TJSAMP_420, q, TJFLAG_ACCURATEDCT);
    std::optional<std::string> out;
    if (rc == 0 && jpeg) out.emplace(reinterpret_cast<const char*>(jpeg), jpegSize);
    if (jpeg) tjFree(jpeg);
    tjDestroy(handle);
    return out;
}

std::optional<std::string> ImageCodec::encodePNG(const Image& image) {
    if (image.isNull() || image.pixelWidth() == 0 || image.pixelHeight() == 0) return std::nullopt;
    std::string out;
    if (cairo_surface_write_to_png_stream(image.cairoSurface(), appendToString, &out) != CAIRO_STATUS_SUCCESS)
        return std::nullopt;
    return out;
}

int ImageCodec::exifOrientation(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t n = bytes.size();
    if (sniff(bytes) != Format::JPEG) return 1;
    std::size_t at = 2;
    while (at + 4 <= n && p[at] == 0xFF) {
        unsigned marker = p[at + 1];
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            at += 2;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) break;  // image data or end: no more headers
        std::size_t length = (std::size_t(p[at + 2]) << 8) | p[at + 3];
        if (length < 2 || at + 2 + length > n) break;
        if (marker == 0xE1) {
            int o = orientationFromExif(p + at + 4, length - 2);
            if (o != 1) return o;
        }
        at += 2 + length;
    }
    return 1;
}

std::string ImageCodec::withExifOrientation(const std::string& jpeg, int orientation) {
    if (sniff(jpeg) != Format::JPEG || orientation < 1 || orientation > 8) return jpeg;
    // "Exif\0\0", then a little-endian TIFF header and one directory with the orientation entry.
    static const unsigned char kBlock[] = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0,
                                           0x12, 0x01, 3, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::string block(reinterpret_cast<const char*>(kBlock), sizeof kBlock);
    block[24] = static_cast<char>(orientation);
    const std::size_t length = block.size() + 2;
    std::string segment = {'\xFF', '\xE1', static_cast<char>(length >> 8), static_cast<char>(length & 0xFF)};
    return jpeg.substr(0, 2) + segment + block + jpeg.substr(2);
}

Image ImageCodec::applyOrientation(const Image& image, int orientation) {
    if (image.isNull() || orientation <= 1 || orientation > 8) return image;
    double w = image.pixelWidth(), h = image.pixelHeight();
    bool swap = orientation >= 5;
    // Where each stored pixel goes: x' = xx·x + xy·y + x0, y' = yx·x + yy·y + y0.
    cairo_matrix_t m;
    switch (orientation) {
        case 2: cairo_matrix_init(&m, -1, 0, 0, 1, w, 0); break;
        case 3: cairo_matrix_init(&m, -1, 0, 0, -1, w, h); break;
        case 4: cairo_matrix_init(&m, 1, 0, 0, -1, 0, h); break;
        case 5: cairo_matrix_init(&m, 0, 1, 1, 0, 0, 0); break;
        case 6: cairo_matrix_init(&m, 0, 1, -1, 0, h, 0); break;
        case 7: cairo_matrix_init(&m, 0, -1, -1, 0, h, w); break;
        default: cairo_matrix_init(&m, 0, -1, 1, 0, 0, w); break;  // 8
    }
    int outW = static_cast<int>(swap ? h : w), outH = static_cast<int>(swap ? w : h);
    cairo_surface_t* target = createPixelSurface(outW, outH);
    if (!target) return {};
    cairo_t* cr = cairo_create(target);
    cairo_transform(cr, &m);
    cairo_set_source_surface(cr, image.cairoSurface(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(target);
    Image out = Image::fromSurface(target, image.scale());
    cairo_surface_destroy(target);
    return out;
}

void ImageCodec::installNamedLoader() {
    auto loader = std::make_shared<ResourcePictureLoader>();
    Image::setNamedLoader([loader](const std::string& name) { return loader->load(name); });
}

}  // namespace platform
