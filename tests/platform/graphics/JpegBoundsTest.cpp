// Hostile JPEG files: decoding stays within a fixed memory and a bounded number of steps, and a
// picture whose data ends early is refused, never padded with grey.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <cairo.h>

#include "platform/graphics/DecoderMemoryBudget.h"
#include "platform/graphics/ImageCodec.h"
#include "tests/platform/graphics/DecodePaths.h"
#include "tests/support/JpegCompressor.h"
#include "tests/support/TestChild.h"
#include "tests/support/TestEnvironment.h"

namespace {
using platform::ImageCodec;

using Scan = testsupport::JpegScan;

// A picture of `width` × `height` in stripes (or of one colour), encoded with the given scans
// (baseline when none), its colour detail halved each way or, in full colour, kept whole.
std::string encodeJpeg(int width, int height, const std::vector<Scan>& scans, bool flat = false,
                       bool fullColour = false, bool arithmetic = false) {
    testsupport::JpegCompressor compressor(width, height, fullColour, arithmetic, scans);
    jpeg_compress_struct& info = compressor.info();
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3, 90);
    while (info.next_scanline < info.image_height) {
        for (int x = 0; x < width && !flat; ++x) {
            row[x * 3 + 0] = static_cast<unsigned char>((x + info.next_scanline) % 256);
            row[x * 3 + 1] = static_cast<unsigned char>(x * 7 % 256);
            row[x * 3 + 2] = static_cast<unsigned char>(info.next_scanline * 3 % 256);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    return compressor.finish();
}

// libjpeg's own progressive script.
std::string progressiveJpeg(int width, int height, bool flat = false, bool fullColour = false, bool arithmetic = false) {
    return encodeJpeg(width, height, testsupport::libjpegProgressiveScript(), flat, fullColour, arithmetic);
}

// Where each scan starts (its SOS marker) and where the entropy-coded data of the last one ends.
struct ScanLayout {
    std::vector<std::size_t> starts;
    std::size_t end = 0;  // the end marker's position
};

ScanLayout scanLayout(const std::string& jpeg) {
    ScanLayout layout;
    const auto* p = reinterpret_cast<const unsigned char*>(jpeg.data());
    std::size_t at = 2;
    while (at + 2 <= jpeg.size()) {
        if (p[at] != 0xFF) return {};
        const unsigned marker = p[at + 1];
        if (marker == 0xD9) {
            layout.end = at;
            return layout;
        }
        if (at + 4 > jpeg.size()) return {};
        const std::size_t length = (std::size_t(p[at + 2]) << 8) | p[at + 3];
        if (marker == 0xDA) layout.starts.push_back(at);
        at += 2 + length;
        if (marker != 0xDA) continue;
        // Entropy-coded data runs to the next marker that is neither a stuffed byte nor a restart.
        while (at + 1 < jpeg.size() && !(p[at] == 0xFF && p[at + 1] != 0 && (p[at + 1] < 0xD0 || p[at + 1] > 0xD7))) ++at;
    }
    return {};
}

const std::string kEndMarker = "\xFF\xD9";

class JpegBoundsTest : public testsupport::PlatformTest {};

// Cut short, with or without an end marker after the cut: the rows that never came are not made up.
TEST_F(JpegBoundsTest, APictureWhoseDataEndsEarlyIsRefusedEvenWithAnEndMarker) {
    const std::string baseline = encodeJpeg(64, 64, {});
    const std::string progressive = progressiveJpeg(64, 64);
    // Sequential, one scan for each component.
    const std::string separate = encodeJpeg(64, 64, {{{0}, 0, 63, 0, 0}, {{1}, 0, 63, 0, 0}, {{2}, 0, 63, 0, 0}});
    ASSERT_TRUE(ImageCodec::decode(baseline).ok());
    ASSERT_TRUE(ImageCodec::decode(progressive).ok());
    ASSERT_TRUE(ImageCodec::decode(separate).ok());
    const ScanLayout base = scanLayout(baseline), prog = scanLayout(progressive), sep = scanLayout(separate);
    ASSERT_EQ(base.starts.size(), 1u);
    ASSERT_EQ(prog.starts.size(), 10u);
    ASSERT_EQ(sep.starts.size(), 3u);
    struct Case {
        std::string what;
        std::string bytes;
    };
    std::vector<Case> cases{
        {"baseline cut in its scan, end marker added", baseline.substr(0, (base.starts[0] + base.end) / 2) + kEndMarker},
        {"baseline cut in its scan", baseline.substr(0, (base.starts[0] + base.end) / 2)},
        {"progressive cut in its last scan, end marker added",
         progressive.substr(0, (prog.starts.back() + prog.end) / 2) + kEndMarker},
    };
    for (std::size_t i = 1; i < sep.starts.size(); ++i) {
        cases.push_back({"sequential file cut before the scan of component " + std::to_string(i) + ", end marker added",
                         separate.substr(0, sep.starts[i]) + kEndMarker});
    }
    // Cut between two scans: every scan read is whole, and yet coefficients are missing or coarse.
    for (std::size_t i = 1; i < prog.starts.size(); ++i) {
        cases.push_back({"progressive cut before scan " + std::to_string(i + 1) + ", end marker added",
                         progressive.substr(0, prog.starts[i]) + kEndMarker});
    }
    for (const auto& c : cases) {
        const auto r = ImageCodec::decode(c.bytes);
        EXPECT_FALSE(r.ok()) << c.what;
        EXPECT_NE(r.error.find("ends before"), std::string::npos) << c.what << ": " << r.error;
    }
}

constexpr int kReportFd = 100;

// The most memory this program held resident, in kilobytes. (Not the resource usage's maximum,
// which an exec keeps from the process that spawned it.)
long peakResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

// The child: decodes one file under the default budget and reports its peak resident size and the
// decoder's steps. Runs only when the parent starts it.
TEST(JpegPeakChild, DISABLED_Decode) {
    const char* file = std::getenv("COMIC_JPEG_PEAK_FILE");
    if (!file) GTEST_SKIP();
    // Without the bounds a hostile file takes minutes: the child gives up well before.
    const rlimit cpu{60, 60};
    ::setrlimit(RLIMIT_CPU, &cpu);
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto r = ImageCodec::decode(bytes);
    const std::string report = "peak " + std::to_string(peakResidentKilobytes()) + " steps " +
                               std::to_string(ImageCodec::lastJpegDecoderStepsForTesting()) + " ok " +
                               std::to_string(r.ok() ? 1 : 0) + " " + r.error + "\n";
    ASSERT_EQ(::write(kReportFd, report.data(), report.size()), static_cast<ssize_t>(report.size()));
}

struct ChildReport {
    long peakKilobytes = -1;
    unsigned long long steps = 0;
    int ok = -1;
    std::string error;
    int status = -1;
};

ChildReport decodeInChild(const std::filesystem::path& file) {
    const auto child = testsupport::spawnTestChild("JpegPeakChild.DISABLED_Decode",
                                                   {"COMIC_JPEG_PEAK_FILE=" + file.string()}, kReportFd);
    ChildReport report;
    if (child.pid < 0) return report;
    std::string text;
    char chunk[512];
    for (ssize_t n; (n = ::read(child.reports, chunk, sizeof chunk)) > 0;) text.append(chunk, static_cast<std::size_t>(n));
    ::close(child.reports);
    ::waitpid(child.pid, &report.status, 0);
    std::istringstream line(text);
    std::string word;
    line >> word >> report.peakKilobytes >> word >> report.steps >> word >> report.ok;
    std::getline(line, report.error);
    return report;
}

// The worst files for the decoder, each refused within a fixed memory and a bounded number of
// steps; a large ordinary photo decodes within the same bounds.
TEST_F(JpegBoundsTest, HostileFilesPeakWithinAFixedMemoryAndBoundedSteps) {
    // Spectral selection only: each scan sends its coefficients whole, so repeating one warns of nothing.
    const std::vector<Scan> spectral{{{0, 1, 2}, 0, 0, 0, 0}, {{0}, 1, 63, 0, 0}, {{1}, 1, 63, 0, 0}, {{2}, 1, 63, 0, 0}};
    // One colour: a scan of its colour detail is a few bytes.
    const std::string manyScansBase = encodeJpeg(1024, 1024, spectral, true);
    const ScanLayout layout = scanLayout(manyScansBase);
    ASSERT_EQ(layout.starts.size(), 4u);
    const std::string lastScan = manyScansBase.substr(layout.starts.back(), layout.end - layout.starts.back());
    std::string manyScans = manyScansBase.substr(0, layout.end);
    for (int i = 0; i < 20'000; ++i) manyScans += lastScan;
    manyScans += kEndMarker;
    ASSERT_TRUE(ImageCodec::decode(manyScansBase).ok());
    ASSERT_LT(manyScans.size(), 2'000'000u);
    // Within the number of scans, the picture's largest component sent again and again.
    const std::string lumaScan = manyScansBase.substr(layout.starts[1], layout.starts[2] - layout.starts[1]);
    std::string manyPasses = manyScansBase.substr(0, layout.end);
    for (int i = 0; i < 150; ++i) manyPasses += lumaScan;
    manyPasses += kEndMarker;
    // libjpeg's own script: repeating its last scan (a refinement) warns of a bogus progression,
    // once for each coefficient of its band; three repeats are more warnings than a file is mended
    // for, and little work.
    const std::string refined = progressiveJpeg(1024, 1024, true);
    const ScanLayout refinedLayout = scanLayout(refined);
    ASSERT_EQ(refinedLayout.starts.size(), 10u);
    std::string warning = refined.substr(0, refinedLayout.end);
    for (int i = 0; i < 3; ++i)
        warning += refined.substr(refinedLayout.starts.back(), refinedLayout.end - refinedLayout.starts.back());
    warning += kEndMarker;

    struct Case {
        std::string what;
        std::string bytes;
        bool decodes;
        std::string error;
    };
    const std::vector<Case> cases{
        {"a small progressive file declaring 14000 x 14000",
         testsupport::withDeclaredSize(progressiveJpeg(16, 16), 14000, 14000), false, "decoder memory"},
        {"a progressive file repeating a scan 20,000 times", manyScans, false, "scans"},
        {"a progressive file repeating a scan that warns", warning, false, "damaged"},
        // Each pass takes every block of the component: the scans' headers show more work than a
        // picture of its size takes.
        {"a progressive file sending its largest component 150 times", manyPasses, false, "work"},
        {"a baseline file declaring 14000 x 14000",
         testsupport::withDeclaredSize(encodeJpeg(16, 16, {}), 14000, 14000), false, "ends before"},
        {"a small progressive file declaring 6000 x 4000, a size the decoder could hold",
         testsupport::withDeclaredSize(progressiveJpeg(16, 16), 6000, 4000), false, "ends before"},
        {"an ordinary progressive photo of 12 megapixels", progressiveJpeg(4000, 3000), true, ""},
        // The largest photos that decode: their coefficients alone take about 144 MB.
        {"a progressive photo of 24 megapixels in full colour detail", progressiveJpeg(6000, 4000, false, true), true, ""},
        {"a progressive photo of 48 megapixels, made smaller", progressiveJpeg(8000, 6000), true, ""},
        // The least data a whole picture has: a bit for each block's first value.
        {"a progressive picture of one colour", progressiveJpeg(2000, 1500, true, true), true, ""},
        {"a progressive picture of one colour of 12 megapixels in full colour detail",
         progressiveJpeg(4000, 3000, true, true), true, ""},
        {"a progressive picture of one colour of 24 megapixels", progressiveJpeg(6000, 4000, true), true, ""},
        {"a progressive picture of one colour of 20 megapixels in full colour detail",
         progressiveJpeg(5472, 3648, true, true), true, ""},
    };
    for (const auto& c : cases) {
        const auto file = home() / "peak.jpg";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
        const ChildReport r = decodeInChild(file);
        std::printf("%s: peak %ld kB, %llu steps, %s\n", c.what.c_str(), r.peakKilobytes, r.steps,
                    r.ok == 1 ? "decoded" : r.error.c_str());
        ASSERT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0) << c.what << ": the child ended with " << r.status;
        EXPECT_EQ(r.ok, c.decodes ? 1 : 0) << c.what << ":" << r.error;
        if (!c.decodes) EXPECT_NE(r.error.find(c.error), std::string::npos) << c.what << ":" << r.error;
        EXPECT_GT(r.peakKilobytes, 0) << c.what;
        EXPECT_LT(r.peakKilobytes, 300 * 1024) << c.what;
        // Rows of blocks read plus rows of pixels made: a few passes over the largest picture the
        // budget allows, far below a pass per repeated scan.
        EXPECT_LT(r.steps, 100'000u) << c.what;
    }
}

}  // namespace

namespace {
using testsupport::DecodePath;
using testsupport::decodePaths;
using testsupport::fixture;
using testsupport::pixelDifference;


}  // namespace

// Photos libjpeg decodes: stray bytes between two segments (passed over, as libjpeg does, with a
// warning), arithmetic coding of a photo larger than a thumbnail. Each decodes on every path, its
// pixels those of the same photo without the stray bytes.
TEST_F(JpegBoundsTest, PhotosWithStrayBytesOrArithmeticCodingDecodeOnEveryPath) {
    const std::string huffman = progressiveJpeg(1800, 1200);
    const std::string arithmetic = progressiveJpeg(1800, 1200, false, false, true);
    // After the first segment (APP0), as a writer leaves them.
    const auto withStray = [](const std::string& jpeg, const std::string& stray) {
        const std::size_t length = (std::size_t(static_cast<unsigned char>(jpeg[4])) << 8) | static_cast<unsigned char>(jpeg[5]);
        return jpeg.substr(0, 4 + length) + stray + jpeg.substr(4 + length);
    };
    struct Case {
        std::string what, bytes, plain;
    };
    const std::vector<Case> cases{
        {"two zero bytes after APP0", withStray(huffman, std::string(2, '\0')), huffman},
        {"one byte after APP0", withStray(huffman, " "), huffman},
        {"a stuffed 0xFF00 after APP0", withStray(huffman, std::string("\xFF\x00", 2)), huffman},
        {"arithmetic-coded", arithmetic, arithmetic},
        {"arithmetic-coded, a zero byte after APP0", withStray(arithmetic, std::string(1, '\0')), arithmetic},
    };
    for (const DecodePath& path : decodePaths()) {
        for (const Case& c : cases) {
            const auto decoded = ImageCodec::decode(c.bytes, path.options);
            EXPECT_TRUE(decoded.ok()) << path.name << ", " << c.what << ": " << decoded.error;
            if (!decoded.ok()) continue;
            EXPECT_EQ(pixelDifference(decoded.image, ImageCodec::decode(c.plain, path.options).image), 0) << path.name << ", " << c.what;
        }
    }
    for (const Case& c : cases) EXPECT_EQ(ImageCodec::structuralProblem(c.bytes), "") << c.what;
}

// A small file declaring a picture of 20 megapixels in full colour detail, arithmetic-coded, that
// sends its colour detail again and again (each block passed over 64 times, which took seconds):
// refused on every path before its scans are read, its scans' headers showing more work than a
// picture of its size takes. A picture of one colour of that size, in libjpeg's own script, is an
// ordinary one (a blank page) and decodes.
TEST_F(JpegBoundsTest, SmallFilesDeclaringLargePicturesAreRefusedBeforeTheirScans) {
    const std::string repeated = fixture("arith-repeated-20mp.jpg"), blank = fixture("arith-flat-20mp-444.jpg");
    ASSERT_FALSE(repeated.empty());
    ASSERT_FALSE(blank.empty());
    for (const DecodePath& path : decodePaths()) {
        const auto r = ImageCodec::decode(repeated, path.options);
        EXPECT_FALSE(r.ok()) << "on the " << path.name << " path";
        EXPECT_LT(ImageCodec::lastJpegDecoderStepsForTesting(), 100u) << "on the " << path.name << " path";
        if (path.options.maxPixels >= 5472u * 3648 || path.options.reduceJPEGToFit)
            EXPECT_TRUE(ImageCodec::decode(blank, path.options).ok()) << "on the " << path.name << " path";
    }
}
