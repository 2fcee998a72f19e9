// The loader behind `Image::named`: which files it tries at each screen scale, and a missing or
// unreadable picture reported by name, once.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/device/Screen.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/ResourcePictureLoader.h"
#include "tests/support/TestEnvironment.h"

namespace {
using platform::Color;
using platform::Image;
using platform::ImageCodec;
using platform::ResourcePictureLoader;

// Puts real picture files into a resource overlay, asks for them by name and looks at the picture
// or the log lines that come back. The overlay folder has to exist and the loader has to be
// installed before the first lookup. The loader and the screen scale are shared by the whole
// program, so they are put back after each test, before the base class takes its environment down.
class ResourcePictureLoaderTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        std::filesystem::create_directories(platform::HomeFolder::resourceOverlay());
        ImageCodec::installNamedLoader();
    }
    void TearDown() override {
        Image::setNamedLoader({});
        platform::Screen::reset();
        PlatformTest::TearDown();
    }

    // A picture file of `pixels` × `pixels` in the home folder's resource overlay.
    static void addPicture(const std::string& file, int pixels) {
        // At scale 1 a point is a pixel, so the file holds exactly `pixels` on each side, whatever
        // scale its name claims.
        platform::GraphicsContext ctx({double(pixels), double(pixels)}, false, 1.0);
        ctx.fillRect({0, 0, double(pixels), double(pixels)}, Color::rgb(10, 20, 30));
        // A failed assertion leaves only this helper; the calling test goes on and fails at its
        // own lookup.
        ASSERT_TRUE(platform::writeFileAtomically(platform::HomeFolder::resourceOverlay() / file,
                                                  *ImageCodec::encodePNG(ctx.image())));
    }

    static std::vector<std::string> linesNaming(const std::string& name) {
        std::vector<std::string> out;
        for (const auto& line : platform::Log::captured())
            if (line.find("\"" + name + "\"") != std::string::npos) out.push_back(line);
        return out;
    }
};

// The order matters as well as the set, the sharpest file coming first. A name without an
// extension is tried as PNG and then, without a scale suffix, as JPEG; a name with one keeps its
// type. A screen of scale 1 still starts with the two-times file.
TEST_F(ResourcePictureLoaderTest, TheFilesTriedFollowTheScreenScale) {
    struct Case {
        std::string name;
        double scale;
        std::vector<std::string> files;
    } cases[] = {
        {"dot", 2, {"dot@2x.png", "dot.png", "dot.jpg"}},
        {"dot", 3, {"dot@3x.png", "dot@2x.png", "dot.png", "dot.jpg"}},
        {"dot", 1, {"dot@2x.png", "dot.png", "dot.jpg"}},
        {"cover.jpg", 2, {"cover@2x.jpg", "cover.jpg"}},
        {"cover.jpg", 3, {"cover@3x.jpg", "cover@2x.jpg", "cover.jpg"}},
        // A scale in the middle of a name is part of the name.
        {"Launch@2x~ipad", 2, {"Launch@2x~ipad@2x.png", "Launch@2x~ipad.png", "Launch@2x~ipad.jpg"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> files;
        for (const auto& candidate : ResourcePictureLoader::candidates(c.name, c.scale))
            files.push_back(candidate.name + "." + candidate.type);
        EXPECT_EQ(files, c.files) << c.name << " at " << c.scale;
    }
}

TEST_F(ResourcePictureLoaderTest, AScaleThreeScreenGetsTheThreeTimesPicture) {
    addPicture("dot@2x.png", 20);
    addPicture("dot@3x.png", 30);
    struct Case {
        double screenScale, pictureScale;
    } cases[] = {{2, 2}, {3, 3}};
    // One name is asked for at two scales in a row, so a picture remembered from scale 2 must not
    // answer at scale 3. 20 pixels at 2 and 30 pixels at 3 both make 10 points.
    for (const Case& c : cases) {
        platform::Screen::setScale(c.screenScale);
        Image dot = Image::named("dot");
        ASSERT_FALSE(dot.isNull());
        EXPECT_EQ(dot.scale(), c.pictureScale);
        EXPECT_EQ(dot.size().width, 10) << "the same size in points at every scale";
    }
    // Without a three-times file the screen takes the two-times one.
    addPicture("ring@2x.png", 20);
    platform::Screen::setScale(3);
    EXPECT_EQ(Image::named("ring").scale(), 2);
}

TEST_F(ResourcePictureLoaderTest, AMissingPictureIsLoggedByNameOnce) {
    // Each lookup still returns a null picture; only the log line is held back after the first.
    // The second name shows that this is counted by name, not once for the whole program.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Image::named("no_such_picture").isNull());
    EXPECT_TRUE(Image::named("another_missing_picture").isNull());
    const auto lines = linesNaming("no_such_picture");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines.front().find("missing"), std::string::npos) << lines.front();
    EXPECT_EQ(linesNaming("another_missing_picture").size(), 1u);
}

TEST_F(ResourcePictureLoaderTest, AnUnreadablePictureIsLoggedWithItsFile) {
    // The bytes open with the PNG signature, so the file is found and looks like a picture but
    // cannot be decoded. Its log line must carry both the quoted name and the file that failed.
    ASSERT_TRUE(platform::writeFileAtomically(platform::HomeFolder::resourceOverlay() / "broken@2x.png",
                                              "\x89PNG\r\n\x1a\n not really"));
    EXPECT_TRUE(Image::named("broken").isNull());
    EXPECT_TRUE(Image::named("broken").isNull());
    const auto lines = linesNaming("broken");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines.front().find("broken@2x.png"), std::string::npos) << lines.front();
}

TEST_F(ResourcePictureLoaderTest, APictureThatLoadsIsNotLogged) {
    addPicture("dot@2x.png", 20);
    EXPECT_FALSE(Image::named("dot").isNull());
    // The counterpart of the two tests above: a lookup that succeeds adds no line under its name.
    EXPECT_TRUE(linesNaming("dot").empty());
}

}  // namespace
