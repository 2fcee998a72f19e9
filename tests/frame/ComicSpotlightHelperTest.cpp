// Spotlight entries of comics: the entry's fields, the cover or the placeholder as its thumbnail,
// and the system versions that get an entry at all.
#include "frame/ComicSpotlightHelper.h"
#include "platform/device/Device.h"
#include "platform/graphics/ImageCodec.h"
#include "tests/frame/FrameTestFixture.h"

namespace {

using frametest::FrameTest;

class ComicSpotlightHelperTest : public FrameTest {
protected:
    void TearDown() override {
        // The loader of named pictures is shared by the process, so the one a test installs is
        // cleared here.
        platform::Image::setNamedLoader({});
        FrameTest::TearDown();
    }
    // Returns a snapshot by value; a test has to call it again after adding an entry to see the
    // change.
    static std::vector<platform::SearchableItem> indexed() {
        return platform::SearchableIndex::defaultSearchableIndex().indexedItems();
    }
    // Data that can't be decoded gives 0 × 0, so a missing or broken thumbnail fails the size
    // check instead of stopping the test.
    static platform::Size thumbnailSize(const platform::SearchableItem& item) {
        auto decoded = platform::ImageCodec::decode(item.attributeSet.thumbnailData);
        return decoded.ok() ? decoded.image.size() : platform::Size{0, 0};
    }
};

TEST_F(ComicSpotlightHelperTest, AnEntryCarriesTheComicAndThePngOfItsCover) {
    // The version has to be set before the entry is added, because below 9 no entry is made.
    platform::Device::setSystemVersion("9.3");
    const auto cover = platform::Image::filled(platform::Color::rgb(200, 10, 10), {30, 40});
    ComicSpotlightHelper::addComicInSpotlightWithBigbookId("12345", "海贼王", "一个关于梦想的故事", cover);
    auto items = indexed();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].uniqueIdentifier, "12345");
    EXPECT_EQ(items[0].domainIdentifier, "Lumbrel.Spotlight.comicBook");
    EXPECT_EQ(items[0].attributeSet.contentType, "image");
    EXPECT_EQ(items[0].attributeSet.title, "海贼王");
    EXPECT_EQ(items[0].attributeSet.contentDescription, "一个关于梦想的故事");
    EXPECT_EQ(platform::ImageCodec::sniff(items[0].attributeSet.thumbnailData), platform::ImageCodec::Format::PNG);
    auto decoded = platform::ImageCodec::decode(items[0].attributeSet.thumbnailData);
    ASSERT_TRUE(decoded.ok());
    EXPECT_DOUBLE_EQ(decoded.image.size().width, 30);
    // PNG keeps colours exactly, so the pixel can be compared without a tolerance.
    EXPECT_EQ(decoded.image.colorAt(5, 5), platform::Color::rgb(200, 10, 10));

    // The same comic again replaces its entry.
    ComicSpotlightHelper::addComicInSpotlightWithBigbookId("12345", "海贼王", "新简介", cover);
    // The id is the entry's key: adding "12345" again leaves one entry, now with the new
    // description.
    items = indexed();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].attributeSet.contentDescription, "新简介");
}

TEST_F(ComicSpotlightHelperTest, WithoutACoverThePlaceholderPictureIsTheThumbnail) {
    platform::Device::setSystemVersion("9.0");
    // Only the placeholder's name gives a picture, and its odd size of 7 × 9 shows that the
    // thumbnail was made from it. Another name would give an empty image.
    platform::Image::setNamedLoader([](const std::string& name) {
        return name == "place_hold_img_v" ? platform::Image::filled(platform::Color::white(), {7, 9}) : platform::Image();
    });
    // An empty image stands for a comic without a cover.
    ComicSpotlightHelper::addComicInSpotlightWithBigbookId("8", "名", "简介", platform::Image());
    auto items = indexed();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_DOUBLE_EQ(thumbnailSize(items[0]).width, 7);
    EXPECT_DOUBLE_EQ(thumbnailSize(items[0]).height, 9);
}

TEST_F(ComicSpotlightHelperTest, OnlySystemNineOrLaterGetsAnEntryWhateverTheDevice) {
    struct Case {
        const char* version;
        const char* machine;
        bool indexed;
    };
    // The versions lie on both sides of 9. "8.99" is still too old, and a bare "9" is enough.
    // Compared as text, "10.2" would sort before "9" and be refused.
    const Case cases[] = {
        {"8.4.1", "iPhone8,1", false},
        {"8.99", "iPhone7,2", false},
        {"9.0", "iPhone7,2", true},   // the device model does not matter here
        {"9", "iPad4,1", true},
        {"9.0.1", "iPhone8,2", true},
        {"10.2", "iPhone6,1", true},  // compared as version numbers, not as text
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + c.machine);
        // The rows share the id "1", so an entry left by an earlier row would make the count 1
        // even if this row added nothing.
        platform::SearchableIndex::defaultSearchableIndex().resetForTesting();
        platform::Device::setSystemVersion(c.version);
        platform::Device::setMachine(c.machine);
        ComicSpotlightHelper::addComicInSpotlightWithBigbookId("1", "名", "简介",
                                                               platform::Image::filled(platform::Color::black(), {2, 2}));
        EXPECT_EQ(indexed().size(), c.indexed ? 1u : 0u);
    }
}

}  // namespace
