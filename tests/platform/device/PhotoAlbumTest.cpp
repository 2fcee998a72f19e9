// The photo album: pictures saved as numbered files in the home folder's album folder, access
// refused by configuration, and a folder that cannot be written, each reported to the completion on
// the main loop.
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/device/Device.h"
#include "platform/device/PhotoAlbum.h"
#include "platform/foundation/HomeFolder.h"
#include "tests/support/TestEnvironment.h"

using platform::PhotoAlbum;
namespace fs = std::filesystem;

namespace {

class PhotoAlbumTest : public testsupport::PlatformTest {
protected:
    void TearDown() override {
        platform::Device::resetForTesting();
        PlatformTest::TearDown();
    }
    // Saves and waits for the completion; its error, or none.
    std::optional<std::string> save(const std::string& bytes, const std::string& extension) {
        bool done = false;
        std::optional<std::string> error;
        PhotoAlbum::savePicture(bytes, extension, [&](const std::optional<std::string>& e) {
            done = true;
            error = e;
        });
        EXPECT_FALSE(done) << "the completion comes later, on the main loop";
        EXPECT_TRUE(runUntil([&] { return done; }, 30));
        return error;
    }
    static std::string contents(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(PhotoAlbumTest, PicturesAreNumberedFilesInsideTheHomeFolder) {
    EXPECT_EQ(PhotoAlbum::folder(), platform::HomeFolder::root() / "PhotoAlbum");
    EXPECT_TRUE(PhotoAlbum::isAccessGranted());
    EXPECT_EQ(save("first", "png"), std::nullopt);
    EXPECT_EQ(save("second", "jpg"), std::nullopt);
    EXPECT_EQ(save("third", "../x"), std::nullopt) << "an unknown extension is saved as png";
    const auto files = PhotoAlbum::savedPictures();
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0].filename(), "IMG_0001.png");
    EXPECT_EQ(files[1].filename(), "IMG_0002.jpg");
    EXPECT_EQ(files[2].filename(), "IMG_0003.png");
    EXPECT_EQ(contents(files[1]), "second");
    for (const auto& file : files) EXPECT_EQ(file.parent_path(), PhotoAlbum::folder());
}

TEST_F(PhotoAlbumTest, ARefusalOrAnUnwritableFolderReachesTheCompletionAsAnError) {
    PhotoAlbum::setAccessGranted(false);
    EXPECT_EQ(save("picture", "png"), std::string(PhotoAlbum::kAccessRefused));
    EXPECT_FALSE(fs::exists(PhotoAlbum::folder()));

    PhotoAlbum::setAccessGranted(true);
    std::ofstream(PhotoAlbum::folder()) << "a file where the folder belongs";
    const auto error = save("picture", "png");
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->empty());
    EXPECT_TRUE(PhotoAlbum::savedPictures().empty());

    // The device's reset grants access again.
    PhotoAlbum::setAccessGranted(false);
    platform::Device::resetForTesting();
    EXPECT_TRUE(PhotoAlbum::isAccessGranted());
}

}  // namespace
