// The records of specials and book lists: how replies fill them, and how tall a content block is
// on a special's page before and after its picture is known.
#include <gtest/gtest.h>

#include "core/net/BookListModel.h"
#include "discovery/specials/SpecialComicModel.h"
#include "discovery/specials/SpecialContentModel.h"
#include "platform/device/Screen.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextMeasurer.h"
#include "tests/discovery/SpecialsFixture.h"
#include "tests/support/RefusingPort.h"

namespace specialstest {
namespace {

// Tests the records behind the specials pages without opening a page: replies are turned into
// models and their fields and heights are read directly. A block's height is worked out by
// refreshCellHeight, which uses a cached picture at once or takes a placeholder ratio and starts a
// fetch. When the picture arrives the block updates its heights and tells its delegate. The
// expected heights use a text height measured by the test itself, so an error in the model's own
// sum cannot hide.
class SpecialModelsTest : public SpecialsFixture {};

// Notes the cover height at the moment of the call, which shows whether the model had updated
// itself before telling its delegate.
struct DelegateRecorder : SpecialContentModelDelegate {
    int calls = 0;
    double heightSeen = 0;
    void specialContentModel(SpecialContentModel& model, const platform::Image&) override {
        ++calls;
        heightSeen = model.coverImageHeight;
    }
};

// The paragraph's height, measured independently of the record.
double textHeight(const std::string& text, double width) {
    // The height limit of 100000 leaves the text free to wrap, so only the width shapes the
    // result.
    return platform::TextMeasurer::shared().measure(text, platform::Font::systemFontOfSize(14), {width, 100000}, {}).height;
}

TEST_F(SpecialModelsTest, DescriptionFillsContentAndIdIsCopiedNowhere) {
    const Value reply = {{"specialid", 5},       {"name", "热血"}, {"coverurl", testsupport::unreachableAddress("c.png")},
                         {"description", "说明"}, {"position", 2}, {"id", 99}};
    auto list = BookListModel::initWithJsonExcludeKeyWord(reply);
    EXPECT_EQ(list->specialid, 5);
    EXPECT_EQ(list->content, "说明");
    EXPECT_EQ(list->position, 2);
    // The id is no value of the record (its cover's address, on a port of the moment, may hold the
    // digits).
    const Value values = list->toJson().flatten();
    // Flattening brings nested values to the top level, so the loop checks them too, both as a
    // number and as text.
    for (const auto& [key, value] : values.items()) {
        EXPECT_NE(value, Value(99)) << key;
        EXPECT_NE(value, Value("99")) << key;
    }

    // The target method arrives as the text "9" and must be read as the number 9.
    auto block = SpecialContentModel::initWithJsonExcludeKeyWord(
        {{"title", "标题"}, {"description", "段落"}, {"targetmethod", "9"}, {"targetargument", "3|2"}, {"id", 7}});
    EXPECT_EQ(block->title, "标题");
    EXPECT_EQ(block->content, "段落");
    EXPECT_EQ(block->targetmethod, 9);
    EXPECT_EQ(block->targetargument, "3|2");

    // Nulls read as absent.
    auto empty = SpecialContentModel::initWithJsonExcludeKeyWord({{"title", nullptr}, {"description", nullptr}});
    EXPECT_EQ(empty->title, "");
    EXPECT_EQ(empty->content, "");
}

TEST_F(SpecialModelsTest, OnlyWholeNumbersAndDecimalTextsNameAComic) {
    struct Case {
        Value id;
        std::optional<std::string> text;
    };
    // A comic is named by a whole number or a text of digits only. Negative, fractional and
    // boolean values give nothing, nor does the empty text; 18446744073709551615 is the largest
    // unsigned 64-bit value and does not fit a signed one.
    const std::vector<Case> cases = {
        {Value(10001), "10001"}, {Value("10002"), "10002"}, {Value("12a"), std::nullopt}, {Value(""), std::nullopt},
        {Value(1.5), std::nullopt}, {Value(), std::nullopt}, {Value(true), std::nullopt}, {Value(-3), std::nullopt},
        {Value(18446744073709551615ull), std::nullopt}, {Value("1;DROP"), std::nullopt},
    };
    for (const auto& c : cases) {
        auto comic = SpecialComicModel::initWithJson({{"bigbook_id", c.id}});
        EXPECT_EQ(comic->bigbookIdText(), c.text) << c.id.dump();
    }
    auto missing = SpecialComicModel::initWithJson(Value::object());
    EXPECT_FALSE(missing->bigbookIdText());
    EXPECT_EQ(missing->progresstype, 0);
}

TEST_F(SpecialModelsTest, A700By350PictureOnA375PointScreenIs175AndAHalfHigh) {
    // The expected numbers rest on this width: 375 less 12 points on each side gives the 351 used
    // below.
    ASSERT_EQ(platform::Screen::bounds().width, 375);
    const std::string text = "一段介绍专题的文字，长到足以折成好几行，好让高度里有文字的那一份。";
    const double h = textHeight(text, 351);
    // The text must be tall enough for its share of the cell's height to count.
    ASSERT_GT(h, 20);

    // In memory, on disk, or nowhere: the first two give the exact height at once and fetch nothing.
    const std::string inMemory = picture("memory", 700, 350);
    const std::string onDisk = picture("disk", 700, 350);
    auto& downloader = platform::net::ImageDownloader::shared();
    // Each picture has its own address, so the copy in memory cannot stand in for the one on disk.
    downloader.cache().storeInMemory(inMemory, platform::Image::filled(platform::Color::white(), {700, 350}));
    ASSERT_TRUE(downloader.cache().storeOnDisk(onDisk, apiserver::generatedAdvertisementPng(3, 700, 350)));
    for (const auto& address : {inMemory, onDisk}) {
        auto block = SpecialContentModel::initWithJsonExcludeKeyWord({{"description", text}, {"coverurl", address}});
        block->refreshCellHeight();
        EXPECT_DOUBLE_EQ(block->coverImageHeight, 175.5) << address;
        EXPECT_DOUBLE_EQ(block->cellHeight, 175.5 + 5 + h) << address;
        EXPECT_EQ(block->coverImage.size().width, 700) << address;
    }
    // Gives a needless fetch time to reach the server before the counts are read.
    settle();
    EXPECT_EQ(requests("/pictures/memory.png"), 0);
    EXPECT_EQ(requests("/pictures/disk.png"), 0);

    // Not cached: the 353 : 210 placeholder until the stand-in's picture arrives, then its ratio.
    const std::string remote = picture("remote", 700, 350);
    auto block = SpecialContentModel::initWithJsonExcludeKeyWord({{"description", text}, {"coverurl", remote}});
    auto recorder = std::make_shared<DelegateRecorder>();
    block->delegate = recorder;
    block->refreshCellHeight();
    // The divisor is the single-precision ratio widened to double, which allows an exact
    // comparison; the true 353 / 210 on the next line matches only within a tolerance.
    EXPECT_DOUBLE_EQ(block->coverImageHeight, 351 / static_cast<double>(1.6809524f));
    EXPECT_NEAR(block->coverImageHeight, 351.0 * 210 / 353, 1e-4);
    EXPECT_DOUBLE_EQ(block->cellHeight, block->coverImageHeight + 5 + h);
    // Taking the placeholder height does not call the delegate; only the arrived picture does.
    EXPECT_EQ(recorder->calls, 0);
    ASSERT_TRUE(runUntil([&] { return recorder->calls > 0; }, 10));
    EXPECT_EQ(requests("/pictures/remote.png"), 1);
    EXPECT_DOUBLE_EQ(block->coverImageHeight, 175.5);
    // The delegate already saw 175.5, so the height is updated before the call and a listener may
    // lay out at once.
    EXPECT_DOUBLE_EQ(recorder->heightSeen, 175.5);
    EXPECT_DOUBLE_EQ(block->cellHeight, 175.5 + 5 + h);
}

TEST_F(SpecialModelsTest, APictureThatCannotBeFetchedKeepsThePlaceholder) {
    // Three ways to get no picture: a path with no picture set up for it, an address that is not
    // HTTP, and an empty address.
    for (const std::string& address : {url("/pictures/missing.png"), std::string("ftp://h/p.png"), std::string()}) {
        auto block = SpecialContentModel::initWithJsonExcludeKeyWord({{"description", "短"}, {"coverurl", address}});
        auto recorder = std::make_shared<DelegateRecorder>();
        block->delegate = recorder;
        block->refreshCellHeight();
        // Kept from before the wait, so the later comparison shows that a failed fetch changes
        // nothing.
        const double placeholderHeight = block->coverImageHeight;
        settleReplies(1.0);  // the fetch has ended, and nothing follows it
        EXPECT_EQ(recorder->calls, 0) << address;
        EXPECT_DOUBLE_EQ(block->coverImageHeight, placeholderHeight) << address;
        EXPECT_NEAR(placeholderHeight, 351.0 * 210 / 353, 1e-4);
    }
}

}  // namespace
}  // namespace specialstest
