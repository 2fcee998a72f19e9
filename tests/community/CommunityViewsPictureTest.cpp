// A topic cell and a topic's header drawn with the real text engine: Chinese text, a 《title》 and
// a picture grid. The header's title is drawn in the link colour; the cell, whose text takes no
// taps, draws it in the ordinary grey.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "community/circle/DiscussCellFrame.h"
#include "community/circle/TarnLinkedLabel.h"
#include "community/circle/VBookDiscussCell.h"
#include "community/post/VDiscussDetailHeadV.h"
#include "core/net/CommunityItem.h"
#include "platform/device/Screen.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/PangoText.h"
#include "platform/ui/ViewRenderer.h"
#include "tests/platform/ui/UITestFixture.h"

namespace ui = platform::ui;

namespace communityviewspicturetest {

class CommunityViewsPictureTest : public uitest::UITest {
protected:
    // The skip leaves SetUp at once, so nothing below it is installed and the test body doesn't
    // run. TearDown still runs, and its resets must work in that case too.
    void SetUp() override {
        UITest::SetUp();
        if (!platform::PangoText::fontAvailable()) GTEST_SKIP() << "the text face is not installed";
        platform::Screen::setBounds(375, 667);
        platform::PangoTextMeasurer::install();
        platform::ImageCodec::installNamedLoader();
    }
    // The measurer, the image loader and the screen are shared by the whole process; left in
    // place, they would change the sizes that later tests measure.
    void TearDown() override {
        platform::TextMeasurer::setShared(nullptr);
        platform::Image::setNamedLoader({});
        platform::Screen::reset();
        UITest::TearDown();
    }
    // Only the content holds a 《title》, while the item's own title has none, so the title label
    // can serve as the counter-check for the link colour. Each call builds a new item, so the
    // header and the cell share nothing.
    static std::shared_ptr<CommunityItem> topic() {
        auto item = std::make_shared<CommunityItem>();
        item->title = "周末看什么";
        item->content = "最近在追《海贼王》，画风和故事都很棒，推荐给大家";
        item->screenname = "读者";
        item->userlevel = 3;
        item->praisenum = 12;
        item->replycount = 4;
        item->picurls = platform::Value::array();
        for (int i = 0; i < 3; ++i) item->picurls.push_back({{"width", 300}, {"height", 200}, {"smallpicture", ""}, {"bigpicture", ""}});
        return item;
    }
    // Pixels of the link colour (within rounding) in a rectangle of points of a picture at scale 2.
    static int linkPixels(const platform::Image& picture, const ui::Rect& box) {
        int found = 0;
        // The box is in points and the picture has two pixels to a point: a box from y 10 to y 20
        // is scanned from row 20 to row 39.
        for (int y = static_cast<int>(box.minY() * 2); y < static_cast<int>(box.maxY() * 2); ++y)
            for (int x = static_cast<int>(box.minX() * 2); x < static_cast<int>(box.maxX() * 2); ++x) {
                const auto c = picture.colorAt(x, y);
                // Each channel may differ by less than 3 steps of 255, so a red of 78 to 82
                // passes. Glyph edges blended into the background mostly fall outside this, and
                // the count covers mainly the solid parts of the strokes.
                if (std::abs(c.red * 255 - 80) < 3 && std::abs(c.green * 255 - 191) < 3 && std::abs(c.blue * 255 - 247) < 3) ++found;
            }
        return found;
    }
    // Writes the picture only when the environment variable names a directory, for looking at it
    // by eye; an ordinary run leaves no files.
    static void keep(const platform::Image& picture, const char* name) {
        if (const char* dir = std::getenv("COMMUNITY_VIEWS_SHOTS")) ui::ViewRenderer::writePNG(picture, std::filesystem::path(dir) / name);
    }
};

TEST_F(CommunityViewsPictureTest, TheHeaderDrawsItsTitleInTheLinkColourAndTheCellInGrey) {
    auto header = VDiscussDetailHeadV::createWithXib();
    header->refreshViewHeightWithItem(topic());
    header->setBackgroundColor(platform::Color::white());
    const auto headerPicture = ui::ViewRenderer::render(*header, 2);
    keep(headerPicture, "header.png");
    const auto& content = header->customContentLabel->frame();
    // An empty box would have no pixels to scan, so a layout failure is reported here rather than
    // as a missing colour.
    ASSERT_GT(content.size.height, 0);
    EXPECT_GT(linkPixels(headerPicture, content), 10) << "the 《title》 is drawn in RGB(80, 191, 247)";
    EXPECT_EQ(linkPixels(headerPicture, header->customTitleLabel->frame()), 0);

    auto cell = VBookDiscussCell::createWithXib();
    DiscussCellFrame frame;
    frame.setCommunityItem(topic());
    // The height comes from the frame object, which must have its item first; the width is that of
    // the screen set in SetUp.
    cell->setFrame(ui::Rect{0, 0, 375, frame.cellHeight()});
    cell->setBackgroundColor(platform::Color::white());
    cell->contentItem(frame.communityItem(), ui::IndexPath::forRow(0, 0));
    // Lays the cell out before it is drawn and before the label's and the grid's frames are read
    // below.
    cell->layoutIfNeeded();
    const auto cellPicture = ui::ViewRenderer::render(*cell, 2);
    keep(cellPicture, "cell.png");
    EXPECT_EQ(linkPixels(cellPicture, cell->customContentLabel->frame()), 0) << "taps ignored: no link colour";
    ASSERT_TRUE(cell->imageCoverView);
    // The bottom 38 points of the cell belong to the buttons, so the grid must end above them.
    EXPECT_LE(cell->imageCoverView->bottom(), frame.cellHeight() - 38) << "the grid ends above the buttons";
}

}  // namespace communityviewspicturetest
