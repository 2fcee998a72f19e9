// The sample photos of a first start: two photos in an empty album, the first stored on its side
// with an EXIF turn that brings it upright, the camera's picture set, and nothing added later.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "app/SamplePhotos.h"
#include "platform/device/PhotoAlbum.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/ImagePickerController.h"
#include "tests/support/TestEnvironment.h"

namespace sample_photos_test {

class SamplePhotosTest : public testsupport::PlatformTest {
protected:
    void TearDown() override {
        platform::ui::ImagePickerController::resetForTesting();
        PlatformTest::TearDown();
    }
};

TEST_F(SamplePhotosTest, AnEmptyAlbumGetsTwoPhotosOnceTheFirstTurnedUprightByItsExifBlock) {
    std::string error;
    ASSERT_TRUE(setUpSamplePhotos(error)) << error;
    auto files = platform::PhotoAlbum::savedPictures();
    ASSERT_EQ(files.size(), 2u);
    std::ifstream in(files[0], std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(platform::ImageCodec::exifOrientation(bytes), 6);
    auto photo = platform::ImageCodec::decode(bytes);
    ASSERT_TRUE(photo.ok()) << photo.error;
    EXPECT_EQ(photo.image.pixelWidth(), 640) << "landscape once turned";
    EXPECT_EQ(photo.image.pixelHeight(), 480);
    // Its sky at the top, its hills at the bottom.
    EXPECT_GT(photo.image.colorAt(320, 10).red, 0.8);
    EXPECT_LT(photo.image.colorAt(320, 470).red, 0.3);
    EXPECT_TRUE(platform::ui::ImagePickerController::isSourceTypeAvailable(
        platform::ui::ImagePickerController::SourceType::Camera));

    ASSERT_TRUE(setUpSamplePhotos(error)) << error;
    EXPECT_EQ(platform::PhotoAlbum::savedPictures().size(), 2u) << "a later start adds none";
}

}  // namespace sample_photos_test
