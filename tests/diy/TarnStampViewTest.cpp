// The sticker panel: the packs (built-in from the resource list and its ".bundle" folders, then the
// downloaded ones), the grid's columns, stickers placed, moved, turned, resized and closed, the
// result without handles, and the strip rebuilt when a pack has been downloaded.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "diy/editor/TarnStampView.h"
#include "diy/stamp/StampPackDownload.h"
#include "diy/stamp/StampPackFolders.h"
#include "diy/stamp/TarnStampDownloadStatusTool.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/PropertyList.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "tests/diy/DiyTestFixture.h"
#include "tests/support/RefusingPort.h"

namespace {
namespace fs = std::filesystem;
namespace ui = platform::ui;
using platform::Color;
using platform::Image;

// Far enough apart that one sampled pixel tells the picture from a sticker. Grey is both the
// picture and the filler stickers, so tests place green, magenta or orange ones.
const Color kGrey = Color::rgb(128, 128, 128);
const Color kGreen = Color::rgb(0, 200, 0);
const Color kMagenta = Color::rgb(220, 0, 220);
const Color kOrange = Color::rgb(255, 140, 0);

// Allows about seven steps of 255 in red, green and blue, and leaves alpha out.
bool looksLike(const Color& c, const Color& want) {
    return std::abs(c.red - want.red) < 0.03 && std::abs(c.green - want.green) < 0.03 &&
           std::abs(c.blue - want.blue) < 0.03;
}

// Makes the missing folders first, and writes in binary so that line-end bytes inside PNG data are
// not changed on some platforms.
void writeStampFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

void writeStampPicture(const fs::path& path, const Color& color) {
    writeStampFile(path, *platform::ImageCodec::encodePNG(Image::filled(color, {40, 40})));
}

// Builds sticker packs on disk, opens a panel over a flat picture and judges it by its lists, its
// stickers' frames and the confirmed picture's pixels. The packs must be written before open,
// since the panel reads them while opening; one added later shows after the download notification.
// Stickers are placed by index in the chosen pack, and placing one hides the grid. Positions are
// points of the picture view: onPicture turns them into window points and pixel into result
// pixels.
class TarnStampViewTest : public diytest::PanelTest {
protected:
    // Two built-in packs in the resource overlay: "颜色" with ten stickers (a green one first, then a
    // magenta one) and files that are not pictures, and "其他" with one orange sticker.
    void SetUp() override {
        PanelTest::SetUp();
        const fs::path resources = platform::HomeFolder::resourceOverlay();
        platform::Value list = platform::Value::array();
        // The icon's name without its extension names the pack's folder: test_colours.png leads to
        // test_colours.bundle, and test_other, which has no extension, to test_other.bundle.
        list.push_back({{"Topic", "颜色"}, {"IconName", "test_colours.png"}});
        list.push_back({{"Topic", "其他"}, {"IconName", "test_other"}});
        list.push_back({{"Topic", 7}});  // not a pack
        ASSERT_TRUE(platform::PropertyList::writeFile(resources / "StampItemList.plist", list));
        const fs::path colours = resources / "test_colours.bundle";
        writeStampPicture(colours / "a_green.png", kGreen);
        writeStampPicture(colours / "b_magenta.png", kMagenta);
        // With green and magenta these make ten. The a, b and c that start the names put green at
        // index 0 and magenta at 1, which the tests rely on.
        for (int i = 0; i < 8; ++i) writeStampPicture(colours / ("c" + std::to_string(i) + ".png"), kGrey);
        writeStampFile(colours / "notes.txt", "not a picture");
        // Has the PNG signature and extension but no valid data after them, so only decoding can
        // tell that it is not a picture.
        writeStampFile(colours / "broken.png", "\x89PNG\r\n\x1a\nbroken");
        writeStampPicture(resources / "test_other.bundle" / "orange.png", kOrange);
    }

    // The panel over a grey 300 × 300 picture: on screen the picture is 375 × 375 points, 99 points
    // from the top.
    void open() {
        panel = TarnStampView::create();
        ASSERT_TRUE(panel);
        panel->setImage(Image::filled(kGrey, {300, 300}));
        panel->setFrame({0, 0, 375, 667});
        panel->setStampedImageBlock([this](const Image& result) { results.push_back(result); });
        window->addSubview(panel);
        window->layoutIfNeeded();
    }
    // The index counts within the pack now chosen, and calling the selection method directly needs
    // no visible cell.
    void place(int index) {
        panel->collectionViewDidSelectItemAtIndexPath(*panel->subCollectionView(), ui::IndexPath::forItem(index, 0));
    }
    // A missing index makes at throw instead of reading past the list. Stickers stand in the order
    // they were placed, and closing one moves the later ones down.
    std::shared_ptr<StickerView> sticker(std::size_t index) const { return panel->userResizableViewList().at(index); }
    // A point of the picture view, in the window.
    ui::Point onPicture(double x, double y) const { return panel->iconImageView()->convertPointToView({x, y}, nullptr); }
    Image confirm() {
        panel->confirmButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
        return results.empty() ? Image() : results.back();
    }
    // The pixel under a point of the picture view in a confirmed picture (scale 2).
    static Color pixel(const Image& result, double x, double y) {
        return result.colorAt(static_cast<int>(std::lround(x * 2)), static_cast<int>(std::lround(y * 2)));
    }

    std::shared_ptr<TarnStampView> panel;
    std::vector<Image> results;
};

TEST_F(TarnStampViewTest, OpeningChoosesTheFirstBuiltInPackAndShowsItsPictureStickers) {
    open();
    ASSERT_EQ(panel->stampIconList().size(), 2u);
    EXPECT_TRUE(panel->stampIconList()[0]->isChecking());
    EXPECT_FALSE(panel->stampIconList()[1]->isChecking());
    EXPECT_FALSE(panel->stampIconList()[0]->isSandboxImage());
    EXPECT_EQ(panel->titleLabel()->text(), "颜色");
    EXPECT_FALSE(panel->detailContainer()->isHidden());
    // The text file and the broken picture are left out.
    ASSERT_EQ(panel->stampPackageList().size(), 10u);
    EXPECT_TRUE(looksLike(panel->stampPackageList()[0].colorAt(20, 20), kGreen));
    EXPECT_EQ(panel->subCollectionView()->numberOfItemsInSection(0), 10);
    // 300 × 300 grows to the full width of 375; of the 573 points of height the picture may use,
    // (573 - 375) / 2 = 99 stay free above it.
    EXPECT_EQ(panel->iconImageView()->frame(), (ui::Rect{0, 99, 375, 375}));

    panel->collectionViewDidSelectItemAtIndexPath(*panel->mainCollectionView(), ui::IndexPath::forItem(1, 0));
    EXPECT_EQ(panel->titleLabel()->text(), "其他");
    EXPECT_TRUE(panel->stampIconList()[1]->isChecking());
    EXPECT_FALSE(panel->stampIconList()[0]->isChecking());
    ASSERT_EQ(panel->stampPackageList().size(), 1u);
    EXPECT_TRUE(looksLike(panel->stampPackageList()[0].colorAt(20, 20), kOrange));
}

TEST_F(TarnStampViewTest, TheStickerGridLeavesThePictureWhole) {
    // The square takes the most height of these shapes, 375 points on screen, and so leaves the
    // grid the least room; the wider ones leave more.
    for (const auto size : {platform::Size{300, 300}, platform::Size{1000, 500}, platform::Size{1600, 900},
                            platform::Size{640, 480}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        open();
        panel->setImage(Image::filled(kGrey, size));
        window->layoutIfNeeded();
        const auto grid = panel->detailContainer()->convertRectToView(panel->detailContainer()->bounds(), nullptr);
        const auto picture = panel->iconImageView()->convertRectToView(panel->iconImageView()->bounds(), nullptr);
        EXPECT_FALSE(panel->detailContainer()->isHidden());
        EXPECT_LE(picture.maxY(), grid.minY()) << "the grid covers the picture's bottom";
        // At least one row of stickers shows.
        const double side = (375 - 6 * 7) / 5.0;
        // One row needs its square of 66.6 points and a gap of 7 above and below, 80.6 in all;
        // 1e-9 allows for rounding.
        EXPECT_GE(grid.height(), side + 2 * 7 - 1e-9);
        panel->removeFromSuperview();
    }
}

TEST_F(TarnStampViewTest, TheGridHasFiveColumnsOnAPhoneAndEightOnAnIPad) {
    struct Case {
        double width, height;
        const char* model;
        int columns;
        double spacing, side;
    };
    // A line of n squares has n + 1 gaps: (375 - 6 × 7) / 5 = 66.6 and (768 - 9 × 14) / 8 = 80.25.
    const Case cases[] = {{375, 667, "iPhone", 5, 7, 66.6}, {768, 1024, "iPad", 8, 14, 80.25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        // Set before create, which takes the columns and the square's size from the screen and the
        // model.
        platform::Screen::setBounds(c.width, c.height);
        platform::Device::setModel(c.model);
        auto p = TarnStampView::create();
        auto grid = p->subCollectionView();
        auto layout = std::dynamic_pointer_cast<ui::CollectionViewFlowLayout>(grid->collectionViewLayout());
        ASSERT_TRUE(layout);
        EXPECT_NEAR(layout->itemSize.width, c.side, 1e-9);
        EXPECT_NEAR(layout->itemSize.height, c.side, 1e-9);
        EXPECT_EQ(layout->minimumLineSpacing, c.spacing);
        EXPECT_EQ(layout->minimumInteritemSpacing, c.spacing);
        grid->layoutIfNeeded();
        // The first line holds `columns` stickers, the next one starts below them.
        const double firstTop = grid->layoutAttributesForItemAtIndexPath({0, 0})->frame.y();
        EXPECT_DOUBLE_EQ(firstTop, c.spacing);
        int firstLine = 0;
        // Ten stickers make a second line in both cases, 5 + 5 and 8 + 2, so the count shows where
        // the line breaks.
        for (int i = 0; i < 10; ++i)
            if (grid->layoutAttributesForItemAtIndexPath({0, i})->frame.y() == firstTop) ++firstLine;
        EXPECT_EQ(firstLine, c.columns);
        const auto second = grid->layoutAttributesForItemAtIndexPath({0, 1})->frame;
        EXPECT_NEAR(second.x(), c.spacing * 2 + c.side, 1e-6);
    }
}

TEST_F(TarnStampViewTest, APlacedStickerSitsInTheMiddleAndShowsInTheResultWithoutHandles) {
    open();
    place(0);
    ASSERT_EQ(panel->userResizableViewList().size(), 1u);
    EXPECT_TRUE(panel->detailContainer()->isHidden());
    auto s = sticker(0);
    EXPECT_EQ(s->superview(), panel->iconImageView());
    EXPECT_EQ(s->frame(), (ui::Rect{137.5, 137.5, 100, 100}));
    EXPECT_TRUE(s->isEditing());
    EXPECT_FALSE(s->closeHandle()->isHidden());

    // The handles are showing at this moment, so confirm has to end the editing before it renders;
    // otherwise they would be in the picture.
    const Image result = confirm();
    ASSERT_EQ(result.pixelWidth(), 750);
    ASSERT_EQ(result.pixelHeight(), 750);
    EXPECT_TRUE(looksLike(pixel(result, 187.5, 187.5), kGreen));
    EXPECT_TRUE(looksLike(pixel(result, 139, 139), kGreen)) << "the sticker fills its square";
    // Where the handles showed, on the sticker's corners just outside it, the picture shows.
    EXPECT_TRUE(looksLike(pixel(result, 131, 131), kGrey));
    // The sticker runs from 137.5 to 237.5, so this point and the one before it lie 6.5 beyond a
    // corner both ways.
    EXPECT_TRUE(looksLike(pixel(result, 244, 244), kGrey));
    EXPECT_FALSE(s->isEditing());
    EXPECT_EQ(panel->superview(), nullptr);
}

TEST_F(TarnStampViewTest, ATurnedAndEnlargedStickerHasItsCornerWhereItsTransformPutsIt) {
    open();
    place(1);  // magenta
    auto s = sticker(0);
    const ui::Point centre = s->center();
    // The turning handle sits on the bottom-right corner, (50, 50) from the centre; dragged to a
    // point 1.5 times as far, turned 45 degrees clockwise, straight below the centre.
    const double farther = 1.5 * std::hypot(50.0, 50.0);
    // The handle goes from (50, 50), about 70.71 from the centre, to (0, 106.07). 1.5 times the
    // distance makes the side 150, and the direction swings from 45 to 90 degrees, with y pointing
    // down. The centre stays put.
    window->drag(onPicture(centre.x + 50, centre.y + 50), onPicture(centre.x, centre.y + farther), 0.2, 8);
    EXPECT_NEAR(s->bounds().width(), 150, 1e-6);
    EXPECT_NEAR(s->transform().angle(), M_PI / 4, 1e-6);
    EXPECT_EQ(s->center(), centre);
    EXPECT_NEAR(s->closeHandle()->transform().angle(), -M_PI / 4, 1e-6) << "the handles stay upright";

    const Image result = confirm();
    // The content's corner (75, 75) from the centre, through the transform.
    const ui::Point corner = s->transform().apply({75, 75});
    // Turning (75, 75) by 45 degrees gives (0, 106.07), the spot where the finger was lifted.
    EXPECT_NEAR(corner.x, 0, 1e-6);
    EXPECT_NEAR(corner.y, farther, 1e-6);
    // 95 percent of the way to the corner is inside the sticker, and 4 points past the corner is
    // outside.
    EXPECT_TRUE(looksLike(pixel(result, centre.x + corner.x * 0.95, centre.y + corner.y * 0.95), kMagenta));
    EXPECT_TRUE(looksLike(pixel(result, centre.x, centre.y + farther + 4), kGrey));
    // Where the unturned corner was, the picture shows.
    EXPECT_TRUE(looksLike(pixel(result, centre.x + 70, centre.y + 70), kGrey));
}

TEST_F(TarnStampViewTest, AClosedStickerIsLeftOutAndAMovedOneGoesWithTheFinger) {
    open();
    place(0);  // green, in the middle
    // Placing hid the grid; choosing a pack again, even the one already chosen, brings it back.
    panel->collectionViewDidSelectItemAtIndexPath(*panel->mainCollectionView(), ui::IndexPath::forItem(0, 0));
    EXPECT_FALSE(panel->detailContainer()->isHidden());
    place(1);  // magenta, on top of it
    auto green = sticker(0), magenta = sticker(1);
    EXPECT_FALSE(green->isEditing()) << "a new sticker takes the handles";
    EXPECT_TRUE(magenta->isEditing());

    // The magenta one dragged 100 points to the right, then the green one closed with its handle.
    window->drag(onPicture(187.5, 187.5), onPicture(287.5, 187.5), 0.2, 8);
    EXPECT_EQ(magenta->center(), (ui::Point{287.5, 187.5}));
    // Magenta now covers 237.5 to 337.5 across, so this tap reaches the green one alone. Green has
    // to be tapped before it can be closed, because its handles are hidden until it is being
    // edited.
    window->tap(onPicture(187.5, 187.5));
    EXPECT_TRUE(green->isEditing());
    EXPECT_FALSE(magenta->isEditing());
    window->tap(onPicture(137.5, 137.5));  // the close handle on the green one's top-left corner
    EXPECT_EQ(green->superview(), nullptr);
    ASSERT_EQ(panel->userResizableViewList().size(), 1u);
    EXPECT_EQ(sticker(0), magenta);

    const Image result = confirm();
    EXPECT_TRUE(looksLike(pixel(result, 187.5, 187.5), kGrey));
    EXPECT_TRUE(looksLike(pixel(result, 287.5, 187.5), kMagenta));
}

TEST_F(TarnStampViewTest, ATouchOnThePictureHidesTheHandlesAndCancelHandsBackNothing) {
    open();
    place(0);
    window->tap(onPicture(30, 30));
    EXPECT_FALSE(sticker(0)->isEditing());
    panel->cancelButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(panel->superview(), nullptr);
    EXPECT_TRUE(results.empty());
}

TEST_F(TarnStampViewTest, ConfirmWithoutACallbackLeavesThePanelOpen) {
    open();
    // An empty function takes back the block that open had set.
    panel->setStampedImageBlock({});
    panel->confirmButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(panel->superview().get(), window.get());
}

TEST_F(TarnStampViewTest, ADownloadedPackJoinsTheStripWhenTheDownloadIsReported) {
    open();
    place(0);
    // A pack on disk with its record: its icon, one picture sticker and a file that is not one.
    const fs::path pack = stamp::stampsRoot() / "cats";
    writeStampPicture(pack / "Icon" / "cats.png", kOrange);
    // One folder deeper than Package, so the search for stickers has to go into subfolders.
    writeStampPicture(pack / "Package" / "sub" / "cat.png", kMagenta);
    writeStampFile(pack / "Package" / "readme.txt", "not a picture");
    TarnStampDownloadStatusItem record;
    record.topic = "猫";
    record.iconUrl = testsupport::unreachableAddress("cats.png");
    record.iconPath = (pack / "Icon" / "cats.png").string();
    record.packagePath = (pack / "Package").string();
    record.downloaded = true;
    ASSERT_TRUE(TarnStampDownloadStatusTool::sharedStampDownloadStatus().saveDownloadStatusRecord(record));
    // The strip is not read again until the download is reported.
    panel->collectionViewDidSelectItemAtIndexPath(*panel->mainCollectionView(), ui::IndexPath::forItem(1, 0));
    EXPECT_EQ(panel->stampIconList().size(), 2u);

    // The strip has to be rebuilt before post returns, as the next line already counts three
    // packs.
    platform::NotificationCenter::defaultCenter().post(stamp::StampPackDownload::kFinishedNotification);
    ASSERT_EQ(panel->stampIconList().size(), 3u);
    EXPECT_TRUE(panel->stampIconList()[0]->isChecking()) << "the first pack is chosen again";
    EXPECT_FALSE(panel->stampIconList()[1]->isChecking());
    // Downloaded packs follow the two built-in ones, hence index 2. The reference is to the
    // strip's own entry, so do not use it across another rebuild.
    const auto& downloaded = *panel->stampIconList()[2];
    EXPECT_TRUE(downloaded.isSandboxImage());
    EXPECT_EQ(downloaded.topic, "猫");
    EXPECT_EQ(downloaded.iconPath, record.iconPath);
    EXPECT_EQ(panel->userResizableViewList().size(), 1u) << "placed stickers stay";

    panel->collectionViewDidSelectItemAtIndexPath(*panel->mainCollectionView(), ui::IndexPath::forItem(2, 0));
    EXPECT_EQ(panel->titleLabel()->text(), "猫");
    ASSERT_EQ(panel->stampPackageList().size(), 1u);
    EXPECT_TRUE(looksLike(panel->stampPackageList()[0].colorAt(20, 20), kMagenta));
    place(0);
    EXPECT_EQ(panel->userResizableViewList().size(), 2u);
}

TEST_F(TarnStampViewTest, LargeStickersShowSmallInTheGridAndWholeWhenPlaced) {
    // A downloaded pack of six flat 2000 × 2000 stickers.
    const fs::path pack = stamp::stampsRoot() / "big";
    writeStampPicture(pack / "Icon" / "big.png", kMagenta);
    const std::string large = *platform::ImageCodec::encodePNG(Image::filled(kOrange, {2000, 2000}));
    for (int i = 0; i < 6; ++i) writeStampFile(pack / "Package" / ("s" + std::to_string(i) + ".png"), large);
    TarnStampDownloadStatusItem record;
    record.topic = "大";
    record.iconUrl = testsupport::unreachableAddress("big.png");
    record.iconPath = (pack / "Icon" / "big.png").string();
    record.packagePath = (pack / "Package").string();
    record.downloaded = true;
    // Saved before open, so the strip holds the pack from the start and needs no notification.
    ASSERT_TRUE(TarnStampDownloadStatusTool::sharedStampDownloadStatus().saveDownloadStatusRecord(record));
    open();
    ASSERT_EQ(panel->stampIconList().size(), 3u);
    panel->collectionViewDidSelectItemAtIndexPath(*panel->mainCollectionView(), ui::IndexPath::forItem(2, 0));
    ASSERT_EQ(panel->stampPackageList().size(), 6u);
    // The grid keeps pictures of its squares' pixels (66.6 points at scale 2), not of the stickers'.
    std::size_t kept = 0;
    for (const auto& small : panel->stampPackageList()) {
        // 66.6 × 2 = 133.2 pixels, rounded up to 134.
        EXPECT_LE(small.pixelWidth(), 134);
        EXPECT_LE(small.pixelHeight(), 134);
        EXPECT_TRUE(looksLike(small.colorAt(small.pixelWidth() / 2, small.pixelHeight() / 2), kOrange));
        kept += static_cast<std::size_t>(small.pixelWidth()) * small.pixelHeight() * 4;
    }
    // At four bytes a pixel that is 430,944 bytes for all six, while a single whole sticker would
    // take 16,000,000.
    EXPECT_LE(kept, 6u * 134 * 134 * 4);
    // The placed sticker is the whole picture.
    place(3);
    ASSERT_EQ(panel->userResizableViewList().size(), 1u);
    auto content = sticker(0)->contentView();
    ASSERT_TRUE(content && !content->subviews().empty());
    auto placed = std::dynamic_pointer_cast<ui::ImageView>(content->subviews().front());
    ASSERT_TRUE(placed);
    // Full size again, so placing must go back to the sticker's own file instead of using the
    // grid's small picture.
    EXPECT_EQ(placed->image().pixelWidth(), 2000);
}

TEST_F(TarnStampViewTest, WithoutAnyPackTheGridIsEmpty) {
    fs::remove(platform::HomeFolder::resourceOverlay() / "StampItemList.plist");
    const fs::path shipped = platform::Bundle::resourcesDir();
    platform::Bundle::setResourcesDir(platform::HomeFolder::resourceOverlay());  // no shipped list either
    open();
    // Put back once the panel has looked for its list, and before the checks, so that later tests
    // find the shipped files even if one of these fails.
    platform::Bundle::setResourcesDir(shipped);
    EXPECT_TRUE(panel->stampIconList().empty());
    EXPECT_TRUE(panel->stampPackageList().empty());
    // Index 0 does not exist in an empty grid; the choice must be ignored, not read past the list.
    place(0);
    EXPECT_TRUE(panel->userResizableViewList().empty());
}

}  // namespace
