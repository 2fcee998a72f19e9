// GIF pictures: composing frames on the canvas, delays, transparency, disposal, interlacing, damaged
// files and the pixel budget. The files are written here with giflib's own encoder.
#include <gtest/gtest.h>

#include <gif_lib.h>

#include <string>
#include <vector>

#include "platform/graphics/GifDecoder.h"
#include "tests/support/TestEnvironment.h"

namespace {
using platform::Color;
using platform::GifDecoder;
using platform::Image;

// Palette: 0 clear (the transparent index where a frame asks for one), 1 red, 2 green, 3 blue.
const GifColorType kPalette[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};

// The tests fill this in by position, so the order of the fields matters: {0, 0, 2, 1, {0, 2}, 7,
// 0} sets a delay of 7 and transparent index 0. `pixels` must hold width × height entries, since
// encodeGif copies whole rows out of it unchecked.
struct FrameSpec {
    int left, top, width, height;
    std::vector<int> pixels;  // palette indices, row by row
    int delayCs = 0;          // hundredths of a second
    int transparent = NO_TRANSPARENT_COLOR;
    int disposal = DISPOSAL_UNSPECIFIED;
    bool interlace = false;
};

// giflib calls this for every piece of output. UserData is the pointer given to EGifOpen, so that
// has to be a std::string; returning the full length reports the write as complete.
int writeBytes(GifFileType* gif, const GifByteType* data, int length) {
    static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
    return length;
}

std::string encodeGif(int width, int height, const std::vector<FrameSpec>& frames) {
    std::string out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, writeBytes, &error);
    EXPECT_TRUE(gif);
    if (!gif) return out;
    // The control extensions written below belong to the 89a version of the format.
    EGifSetGifVersion(gif, true);
    ColorMapObject* map = GifMakeMapObject(4, kPalette);
    // giflib keeps its own copy of the map, which is why this function still has to free `map` at
    // the end.
    EGifPutScreenDesc(gif, width, height, 8, 0, map);
    for (const auto& f : frames) {
        // A control block applies to the image that follows it, so it goes out before the image
        // descriptor.
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = f.disposal;
        gcb.DelayTime = f.delayCs;
        gcb.TransparentColor = f.transparent;
        GifByteType block[4];
        std::size_t n = EGifGCBToExtension(&gcb, block);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), block);
        EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlace, nullptr);
        std::vector<int> order;
        if (f.interlace) {
            // giflib records the interlace flag but takes the lines in the order given, so the
            // passes are laid out here. Ten rows go out as 0, 8, then 4, then 2, 6, then 1, 3, 5,
            // 7, 9.
            const int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int y = starts[pass]; y < f.height; y += steps[pass]) order.push_back(y);
        } else {
            for (int y = 0; y < f.height; ++y) order.push_back(y);
        }
        for (int y : order) {
            // `y` is the row's place in the picture, not its turn in the file: for a width of 4,
            // row 1 is entries 4 to 7 whenever it is sent.
            std::vector<GifPixelType> line(f.pixels.begin() + y * f.width, f.pixels.begin() + (y + 1) * f.width);
            EGifPutLine(gif, line.data(), f.width);
        }
    }
    // Closing writes the trailer and frees `gif`, so `out` is a whole file only after this call.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

FrameSpec solid(int left, int top, int width, int height, int index) {
    return {left, top, width, height, std::vector<int>(static_cast<std::size_t>(width * height), index)};
}

// Channels run from 0 to 1, so 0.01 allows about two and a half steps of an 8-bit value.
bool is(const Color& c, const Color& want) {
    return std::abs(c.red - want.red) < 0.01 && std::abs(c.green - want.green) < 0.01 &&
           std::abs(c.blue - want.blue) < 0.01 && std::abs(c.alpha - want.alpha) < 0.01;
}

const Color kRed = Color::rgb(255, 0, 0), kGreen = Color::rgb(0, 255, 0), kBlue = Color::rgb(0, 0, 255),
            kClear = Color::clear();

class GifDecoderTest : public testsupport::PlatformTest {};

TEST_F(GifDecoderTest, FramesAreComposedOnTheCanvasWithTheirDelays) {
    FrameSpec first = solid(0, 0, 4, 2, 1);
    first.delayCs = 20;
    FrameSpec second = solid(2, 1, 2, 1, 3);  // delay 0: shown for the default 0.1 s
    FrameSpec third{0, 0, 2, 1, {0, 2}, 7, /*transparent*/ 0};
    std::string bytes = encodeGif(4, 2, {first, second, third});

    auto result = GifDecoder::decodeAnimated(bytes);
    ASSERT_TRUE(result.ok()) << result.error;
    const auto& a = result.animation;
    ASSERT_EQ(a.frameCount(), 3u);
    EXPECT_EQ(a.frames()[0].size().width, 4);
    EXPECT_EQ(a.frames()[0].size().height, 2);
    // 20, 0 and 7 hundredths become 0.2, the default 0.1 and 0.07. These are compared exactly; the
    // total gets a tolerance because adding them rounds.
    EXPECT_EQ(a.delays(), (std::vector<double>{0.2, 0.1, 0.07}));
    EXPECT_NEAR(a.duration(), 0.37, 1e-9);
    EXPECT_TRUE(is(a.frames()[0].colorAt(3, 1), kRed));
    // The second frame paints its rectangle over the first, which stays around it.
    EXPECT_TRUE(is(a.frames()[1].colorAt(3, 1), kBlue));
    // The second rectangle starts at x = 2, so x = 1 still shows the first frame.
    EXPECT_TRUE(is(a.frames()[1].colorAt(1, 1), kRed));
    // The third frame's transparent index lets the earlier pixels through.
    EXPECT_TRUE(is(a.frames()[2].colorAt(0, 0), kRed));
    // Index 2 is not the transparent one, so it paints; the pixel below, (2, 1), lies outside the
    // third rectangle and keeps the second frame's blue.
    EXPECT_TRUE(is(a.frames()[2].colorAt(1, 0), kGreen));
    EXPECT_TRUE(is(a.frames()[2].colorAt(2, 1), kBlue));
    // Playing loops through the delays.
    EXPECT_TRUE(a.frameAt(0.25).sameAs(a.frames()[1]));
    // 0.42 s is one whole round plus 0.05, back within the first frame's 0 to 0.2 s. The 0.25
    // above falls in the second frame's 0.2 to 0.3 s.
    EXPECT_TRUE(a.frameAt(0.37 + 0.05).sameAs(a.frames()[0]));

    auto still = GifDecoder::decodeStill(bytes);
    ASSERT_TRUE(still.ok());
    EXPECT_EQ(still.animation.frameCount(), 1u);
    EXPECT_TRUE(is(still.animation.firstFrame().colorAt(3, 1), kRed));
}

// A frame's disposal takes effect only when the next frame is composed. The second frame therefore
// looks the same in all three cases, and the third shows the difference at (0, 0), which it does
// not paint itself.
TEST_F(GifDecoderTest, DisposalClearsOrRestoresTheFramesRectangle) {
    struct Case {
        int disposal;
        Color leftUnder;  // the pixel (0, 0) in the third frame, which paints only (3, 0)
    };
    // Kept, the green stays; disposed to background, the pixel becomes transparent rather than
    // palette colour 0; restored, the red of the first frame returns.
    for (Case c : {Case{DISPOSE_DO_NOT, kGreen}, Case{DISPOSE_BACKGROUND, kClear}, Case{DISPOSE_PREVIOUS, kRed}}) {
        FrameSpec base = solid(0, 0, 4, 1, 1);
        FrameSpec over = solid(0, 0, 2, 1, 2);
        over.disposal = c.disposal;
        FrameSpec last = solid(3, 0, 1, 1, 3);
        auto result = GifDecoder::decodeAnimated(encodeGif(4, 1, {base, over, last}));
        ASSERT_TRUE(result.ok()) << result.error;
        ASSERT_EQ(result.animation.frameCount(), 3u);
        EXPECT_TRUE(is(result.animation.frames()[1].colorAt(0, 0), kGreen)) << c.disposal;
        EXPECT_TRUE(is(result.animation.frames()[2].colorAt(0, 0), c.leftUnder)) << c.disposal;
        EXPECT_TRUE(is(result.animation.frames()[2].colorAt(3, 0), kBlue)) << c.disposal;
    }
}

TEST_F(GifDecoderTest, InterlacedRowsLandInTheirPlaces) {
    // Rows left in stored order would show at once: the second row stored is row 8, blue, where
    // row 1 must be green.
    FrameSpec rows{0, 0, 1, 10, {1, 2, 3, 1, 2, 3, 1, 2, 3, 1}};
    rows.interlace = true;
    auto result = GifDecoder::decodeAnimated(encodeGif(1, 10, {rows}));
    ASSERT_TRUE(result.ok()) << result.error;
    const Color want[3] = {kRed, kGreen, kBlue};
    for (int y = 0; y < 10; ++y) EXPECT_TRUE(is(result.animation.firstFrame().colorAt(0, y), want[y % 3])) << y;
}

TEST_F(GifDecoderTest, AFrameReachingPastTheCanvasIsClipped) {
    // The second frame spans 2 to 10 both ways, so only its top left 2 × 2 pixels fall on the
    // canvas.
    auto result = GifDecoder::decodeAnimated(encodeGif(4, 4, {solid(0, 0, 4, 4, 1), solid(2, 2, 8, 8, 3)}));
    ASSERT_TRUE(result.ok()) << result.error;
    const Image& frame = result.animation.frames()[1];
    EXPECT_EQ(frame.pixelWidth(), 4);
    EXPECT_TRUE(is(frame.colorAt(3, 3), kBlue));
    EXPECT_TRUE(is(frame.colorAt(1, 1), kRed));
}

TEST_F(GifDecoderTest, DamagedOrForeignDataGivesAnErrorNotACrash) {
    // The first 13 bytes are the signature and the screen descriptor, so `garbage` has a sound
    // start followed by noise. Cutting 12 bytes off the end leaves the first frame whole and the
    // second incomplete, which still has to fail.
    std::string good = encodeGif(4, 2, {solid(0, 0, 4, 2, 1), solid(0, 0, 4, 2, 2)});
    std::string garbage = good.substr(0, 13) + std::string(40, '\x7f');
    for (const std::string& bytes :
         {std::string(), std::string("GIF8"), std::string("\x89PNG\r\n\x1a\n", 8), good.substr(0, 6),
          good.substr(0, 13), good.substr(0, 40), good.substr(0, good.size() - 12), garbage}) {
        auto result = GifDecoder::decodeAnimated(bytes);
        EXPECT_FALSE(result.ok()) << bytes.size();
        EXPECT_FALSE(result.error.empty()) << bytes.size();
        EXPECT_TRUE(result.animation.firstFrame().isNull());
    }
}

TEST_F(GifDecoderTest, FramesTimesPixelsBeyondTheBudgetAreRefused) {
    // Three frames of 10 000 pixels make 30 000: over a budget of 25 000, but accepted below at
    // exactly 30 000, so the limit is inclusive.
    std::vector<FrameSpec> three(3, solid(0, 0, 100, 100, 1));
    std::string bytes = encodeGif(100, 100, three);
    GifDecoder::Options tight;
    tight.maxPixels = 25'000;
    auto refused = GifDecoder::decodeAnimated(bytes, tight);
    EXPECT_FALSE(refused.ok());
    EXPECT_NE(refused.error.find("budget"), std::string::npos) << refused.error;
    // The still picture needs only its one frame.
    EXPECT_TRUE(GifDecoder::decodeStill(bytes, tight).ok());
    tight.maxPixels = 30'000;
    EXPECT_EQ(GifDecoder::decodeAnimated(bytes, tight).animation.frameCount(), 3u);
}

TEST_F(GifDecoderTest, AHugeDeclaredCanvasIsRefusedBeforeAnyPixelIsTaken) {
    std::string bytes = encodeGif(2, 2, {solid(0, 0, 2, 2, 1)});
    // The logical screen's width and height (little-endian, after the six signature bytes).
    bytes[6] = bytes[7] = bytes[8] = bytes[9] = '\xff';
    // The header now declares 65535 × 65535 pixels, about 4.3 billion, though the only frame is
    // still 2 × 2. The default budget has to refuse it on the declaration alone.
    auto result = GifDecoder::decodeAnimated(bytes);
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.error.find("budget"), std::string::npos) << result.error;
}

TEST_F(GifDecoderTest, PicturesTakeTheScaleAsked) {
    GifDecoder::Options options;
    options.scale = 2;
    auto result = GifDecoder::decodeAnimated(encodeGif(4, 2, {solid(0, 0, 4, 2, 1)}), options);
    ASSERT_TRUE(result.ok());
    // Four pixels at two to the point are 2 points wide.
    EXPECT_EQ(result.animation.firstFrame().size().width, 2);
    EXPECT_EQ(result.animation.firstFrame().scale(), 2);
}

}  // namespace
