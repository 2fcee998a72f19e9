// The album picker and the image picker: choosing pictures of the photo album within a minimum and
// a maximum, the camera's picture, cancelling, and pictures decoded upright within the pixel budget
// (or reported as failures) off the main loop.
#include <gtest/gtest.h>

#include <cairo.h>
#include <turbojpeg.h>

#include <filesystem>
#include <fstream>
#include <cmath>
#include <cstdint>
#include <functional>

#include "platform/device/PhotoAlbum.h"
#include "platform/device/Screen.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/runtime/SerialQueue.h"
#include "platform/ui/AlbumPickerController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PhotoGridView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"
#include "tests/platform/graphics/InterlacedPng.h"
#include "tests/platform/ui/UITestFixture.h"

namespace photo_pickers_test {
namespace ui = platform::ui;
using platform::Color;
using platform::ImageCodec;

const Color kRed{1, 0, 0, 1};
const Color kBlue{0, 0, 1, 1};

bool near(const Color& c, const Color& want) {
    return std::abs(c.red - want.red) < 0.15 && std::abs(c.green - want.green) < 0.15 &&
           std::abs(c.blue - want.blue) < 0.15;
}

// 40 × 20: red over blue.
platform::Image twoBands() {
    platform::GraphicsContext ctx({40, 20}, true, 1);
    ctx.fillRect({0, 0, 40, 10}, kRed);
    ctx.fillRect({0, 10, 40, 10}, kBlue);
    return ctx.image();
}

struct AlbumRecorder : ui::AlbumPickerControllerDelegate {
    std::vector<std::vector<ui::AlbumAsset>> answers;
    int cancels = 0;
    void assetPickerController(ui::AlbumPickerController&, const std::vector<ui::AlbumAsset>& assets) override {
        answers.push_back(assets);
    }
    void assetPickerControllerDidCancel(ui::AlbumPickerController&) override { ++cancels; }
};

struct ImageRecorder : ui::ImagePickerControllerDelegate {
    std::vector<ui::ImagePickerMediaInfo> answers;
    int cancels = 0;
    void imagePickerController(ui::ImagePickerController&, const ui::ImagePickerMediaInfo& info) override {
        answers.push_back(info);
    }
    void imagePickerControllerDidCancel(ui::ImagePickerController&) override { ++cancels; }
};

class PhotoPickersTest : public uitest::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        platform::Screen::setBounds(320, 568);  // the window's size: bars take their width from it
        // The album: a photo taken turned right, a small PNG, a file that is not a picture and a
        // 30 × 30 PNG (over the budget of 400 pixels that the tests give).
        std::filesystem::create_directories(platform::PhotoAlbum::folder());
        write("IMG_0001.jpg", ImageCodec::withExifOrientation(*ImageCodec::encodeJPEG(twoBands(), 0.9), 6));
        platform::GraphicsContext small({10, 10}, true, 1);
        small.fillRect({0, 0, 10, 10}, Color::rgb(0, 200, 0));
        write("IMG_0002.png", *ImageCodec::encodePNG(small.image()));
        write("IMG_0003.jpg", "not a picture at all");
        platform::GraphicsContext large({30, 30}, true, 1);
        write("IMG_0004.png", *ImageCodec::encodePNG(large.image()));
        root = std::make_shared<ui::ViewController>();
        window->setRootViewController(root);
    }
    void TearDown() override {
        platform::GlobalQueue::drain();
        runUntil([] { return true; }, 0.1);
        ui::ImagePickerController::resetForTesting();
        root.reset();
        UITest::TearDown();
        platform::Screen::reset();
    }
    static void write(const std::string& name, const std::string& bytes) {
        std::ofstream(platform::PhotoAlbum::folder() / name, std::ios::binary) << bytes;
    }
    // The picker presented in a navigation controller, as its users show it.
    std::shared_ptr<ui::AlbumPickerController> presentAlbum(bool multiple, std::size_t minimum, std::size_t maximum) {
        auto picker = std::make_shared<ui::AlbumPickerController>();
        picker->setAllowsMultipleSelection(multiple);
        picker->setMinimumNumberOfSelection(minimum);
        picker->setMaximumNumberOfSelection(maximum);
        picker->setDelegate(albumDelegate);
        root->presentViewController(ui::NavigationController::withRoot(picker), false);
        return picker;
    }
    std::shared_ptr<ui::ImagePickerController> presentImagePicker(ui::ImagePickerController::SourceType source) {
        auto picker = std::make_shared<ui::ImagePickerController>();
        picker->setSourceType(source);
        picker->setAllowsEditing(true);
        picker->setDelegate(imageDelegate);
        root->presentViewController(picker, false);
        return picker;
    }
    void tapView(const std::shared_ptr<ui::View>& view) {
        window->layoutIfNeeded();
        auto b = view->bounds();
        window->tap(view->convertPointToView({b.x() + b.width() / 2, b.y() + b.height() / 2}, window.get()));
    }
    // The front-most button with the title on the screen, as a script's `tap TITLE` finds it.
    std::shared_ptr<ui::Button> buttonTitled(const std::string& title) {
        window->layoutIfNeeded();
        std::function<std::shared_ptr<ui::Button>(const ui::View&)> find = [&](const ui::View& v) -> std::shared_ptr<ui::Button> {
            for (auto it = v.subviews().rbegin(); it != v.subviews().rend(); ++it) {
                if (auto found = find(**it)) return found;
                auto b = std::dynamic_pointer_cast<ui::Button>(*it);
                if (b && !b->isHidden() && b->currentTitle() == title) return b;
            }
            return nullptr;
        };
        return find(*window);
    }
    static std::vector<std::string> names(const std::vector<ui::AlbumAsset>& assets) {
        std::vector<std::string> out;
        for (const auto& a : assets) out.push_back(a.fileName());
        return out;
    }

    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<AlbumRecorder> albumDelegate = std::make_shared<AlbumRecorder>();
    std::shared_ptr<ImageRecorder> imageDelegate = std::make_shared<ImageRecorder>();
};

TEST_F(PhotoPickersTest, AlbumPickerChoosesWithinTheMinimumAndTheMaximumInTheOrderTapped) {
    auto picker = presentAlbum(true, 2, 3);
    EXPECT_EQ(picker->title(), "相簿");
    ASSERT_EQ(picker->assets().size(), 4u);
    auto done = picker->navigationItem().rightBarButtonItem();
    ASSERT_TRUE(done);
    EXPECT_EQ(done->title(), "完成");
    EXPECT_FALSE(done->isEnabled());

    EXPECT_TRUE(picker->tapAssetAtIndex(3));
    EXPECT_FALSE(picker->finish()) << "below the minimum";
    EXPECT_TRUE(picker->tapAssetAtIndex(0));
    EXPECT_TRUE(done->isEnabled());
    EXPECT_TRUE(picker->tapAssetAtIndex(1));
    EXPECT_FALSE(picker->tapAssetAtIndex(2)) << "the maximum is reached";
    EXPECT_EQ(picker->photoGrid()->markAtIndex(2), "");
    // Taking one back renumbers the others.
    EXPECT_TRUE(picker->tapAssetAtIndex(0));
    EXPECT_EQ(picker->photoGrid()->markAtIndex(3), "1");
    EXPECT_EQ(picker->photoGrid()->markAtIndex(1), "2");
    EXPECT_EQ(picker->photoGrid()->markAtIndex(0), "");
    EXPECT_TRUE(albumDelegate->answers.empty());
    auto doneButton = buttonTitled("完成");
    ASSERT_TRUE(doneButton) << "the item shows as a button of the navigation bar";
    tapView(doneButton);
    ASSERT_EQ(albumDelegate->answers.size(), 1u);
    EXPECT_EQ(names(albumDelegate->answers[0]), (std::vector<std::string>{"IMG_0004.png", "IMG_0002.png"}));
    EXPECT_EQ(albumDelegate->cancels, 0);
    EXPECT_EQ(root->presentedViewController() != nullptr, true) << "the picker leaves dismissing to its user";
}

TEST_F(PhotoPickersTest, AlbumPickerTakesTapsOnItsCellsAndCancels) {
    auto picker = presentAlbum(true, 1, 1);
    auto grid = picker->photoGrid();
    auto cell = grid->cellAtIndex(1);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->tag(), 2);
    tapView(cell);
    EXPECT_EQ(picker->selectedIndexes(), (std::vector<std::size_t>{1}));
    EXPECT_EQ(grid->markAtIndex(1), "1");
    auto cancel = buttonTitled("取消");
    ASSERT_TRUE(cancel);
    tapView(cancel);
    EXPECT_EQ(albumDelegate->cancels, 1);
    EXPECT_TRUE(albumDelegate->answers.empty());
    // With single selection a tap answers the one picture.
    auto one = std::make_shared<ui::AlbumPickerController>();
    one->setDelegate(albumDelegate);
    EXPECT_TRUE(one->pickAssetsAtIndexes({2}));
    ASSERT_EQ(albumDelegate->answers.size(), 1u);
    EXPECT_EQ(names(albumDelegate->answers[0]), (std::vector<std::string>{"IMG_0003.jpg"}));
    EXPECT_FALSE(one->tapAssetAtIndex(9));
}

TEST_F(PhotoPickersTest, AssetsDecodeUprightOffTheMainLoopAndReportFilesThatFail) {
    auto assets = ui::AlbumAsset::allAssets();
    ASSERT_EQ(assets.size(), 4u);
    std::vector<ImageCodec::Result> results;
    bool done = false;
    ui::AlbumAsset::loadFullResolutionImages(assets, [&](std::vector<ImageCodec::Result> r) {
        results = std::move(r);
        done = true;
    }, 800);
    EXPECT_FALSE(done) << "the answer comes later, on the main loop";
    ASSERT_TRUE(runUntil([&] { return done; }, 30));
    ASSERT_EQ(results.size(), 4u);
    // Turned right as its EXIF block asks: 20 × 40, the red band on the right.
    ASSERT_TRUE(results[0].ok()) << results[0].error;
    EXPECT_EQ(results[0].image.pixelWidth(), 20);
    EXPECT_EQ(results[0].image.pixelHeight(), 40);
    EXPECT_TRUE(near(results[0].image.colorAt(17, 20), kRed));
    EXPECT_TRUE(near(results[0].image.colorAt(2, 20), kBlue));
    EXPECT_TRUE(results[1].ok()) << results[1].error;
    EXPECT_FALSE(results[2].ok());
    EXPECT_EQ(results[2].error, "not a JPEG or PNG picture");
    EXPECT_FALSE(results[3].ok()) << "30 × 30 is over a budget of 800 pixels";
    EXPECT_NE(results[3].error.find("pixel budget"), std::string::npos) << results[3].error;
    // A full-resolution JPEG over the budget is refused, never shrunk.
    EXPECT_FALSE(assets[0].fullResolutionImage(400).ok());
}

TEST_F(PhotoPickersTest, CameraAnswersItsPictureAsTheEditedOneOrGivesWayToTheLibrary) {
    using Source = ui::ImagePickerController::SourceType;
    EXPECT_FALSE(ui::ImagePickerController::isSourceTypeAvailable(Source::Camera));
    EXPECT_TRUE(ui::ImagePickerController::isSourceTypeAvailable(Source::PhotoLibrary));
    auto without = presentImagePicker(Source::Camera);
    EXPECT_EQ(without->shownSourceType(), Source::PhotoLibrary);
    EXPECT_TRUE(without->photoGrid()) << "without a camera the library shows";
    root->dismissViewControllerAnimated(false);

    platform::Image photo = twoBands();
    ui::ImagePickerController::setCameraPicture(photo);
    auto camera = presentImagePicker(Source::Camera);
    EXPECT_EQ(camera->shownSourceType(), Source::Camera);
    auto shutter = buttonTitled("拍照");
    ASSERT_TRUE(shutter);
    tapView(shutter);
    ASSERT_EQ(imageDelegate->answers.size(), 1u);
    auto& info = imageDelegate->answers[0];
    ASSERT_TRUE(info.count(ui::ImagePickerController::kEditedImage));
    EXPECT_EQ(info.at(ui::ImagePickerController::kEditedImage).pixelWidth(), 40);
    EXPECT_TRUE(info.count(ui::ImagePickerController::kOriginalImage));
    camera->cancel();
    EXPECT_EQ(imageDelegate->cancels, 1);
}

TEST_F(PhotoPickersTest, LibraryPickerAnswersTheTappedPictureUprightOrNothingForABadFile) {
    auto picker = presentImagePicker(ui::ImagePickerController::SourceType::PhotoLibrary);
    picker->pickImageAtIndex(0);
    EXPECT_TRUE(imageDelegate->answers.empty()) << "decoded off the main loop";
    ASSERT_TRUE(runUntil([&] { return imageDelegate->answers.size() == 1; }, 30));
    auto edited = imageDelegate->answers[0].at(ui::ImagePickerController::kEditedImage);
    EXPECT_EQ(edited.pixelWidth(), 20);
    EXPECT_EQ(edited.pixelHeight(), 40);
    tapView(picker->photoGrid()->cellAtIndex(2));
    ASSERT_TRUE(runUntil([&] { return imageDelegate->answers.size() == 2; }, 30));
    EXPECT_TRUE(imageDelegate->answers[1].empty()) << "a file that is not a picture answers no picture";
}

// The pictures the grid's cells show now: one per cell index, the null picture for none.
std::vector<platform::Image> shownThumbnails(const ui::PhotoGridView& grid) {
    std::vector<platform::Image> out;
    for (std::size_t i = 0; i < grid.assets().size(); ++i) {
        platform::Image shown;
        for (const auto& view : grid.cellAtIndex(i)->subviews())
            if (auto picture = std::dynamic_pointer_cast<ui::ImageView>(view)) shown = picture->image();
        out.push_back(shown);
    }
    return out;
}

// Scrolling through an album of a thousand photos: the cells on the screen show their photo, and
// the grid never holds more than the thumbnails of the cells near the screen, each of a cell's size.
TEST_F(PhotoPickersTest, AGridOfAThousandPhotosHoldsCellSizedThumbnailsNearTheScreenOnly) {
    const std::string photo = *ImageCodec::encodeJPEG(platform::Image::filled(Color::rgb(200, 40, 40), {400, 300}), 0.8);
    for (int i = 5; i <= 1000; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "IMG_%04d.jpg", i);
        write(name, photo);
    }
    auto grid = std::make_shared<ui::PhotoGridView>(platform::Rect{0, 0, 320, 504});
    window->addSubview(grid);
    grid->setAssets(ui::AlbumAsset::allAssets());
    window->layoutIfNeeded();
    ASSERT_EQ(grid->assets().size(), 1000u);
    const double side = grid->cellAtIndex(0)->frame().width();
    const int pixelSide = static_cast<int>(std::ceil(side * platform::Screen::scale()));
    const double rowHeight = side + ui::PhotoGridView::kGap;
    // The rows on the screen and a screen's height above and below: at most this many cells.
    const std::size_t nearCells = static_cast<std::size_t>(std::ceil(3 * 504 / rowHeight) + 2) * ui::PhotoGridView::kColumns;
    const double end = grid->contentSize().height - 504;
    for (double y : {0.0, 504.0, 3000.0, 9000.0, end, 12000.0, 0.0}) {
        grid->setContentOffset({0, std::min(y, end)});
        const auto first = static_cast<std::size_t>(std::min(y, end) / rowHeight) * ui::PhotoGridView::kColumns;
        // Every photo cell on the screen shows its thumbnail (the third file is not a picture).
        ASSERT_TRUE(runUntil([&] {
            const auto shown = shownThumbnails(*grid);
            for (std::size_t i = first; i < std::min<std::size_t>(first + 24, shown.size()); ++i)
                if (i != 2 && shown[i].isNull()) return false;
            return true;
        }, 60)) << "at " << y;
        platform::GlobalQueue::drain();
        runUntil([] { return false; }, 0.05);
        std::size_t held = 0;
        for (const auto& thumbnail : shownThumbnails(*grid)) {
            if (thumbnail.isNull()) continue;
            ++held;
            EXPECT_LE(thumbnail.pixelWidth(), pixelSide);
            EXPECT_LE(thumbnail.pixelHeight(), pixelSide);
        }
        EXPECT_LE(held, nearCells) << "at " << y;
    }
}

// A progressive JPEG of the picture, its colour detail halved each way (4:2:0) or kept (4:4:4).
std::string progressiveJpeg(const platform::Image& image, int subsampling = TJSAMP_420) {
    tjhandle handle = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    cairo_surface_t* surface = image.cairoSurface();
    cairo_surface_flush(surface);
    tjCompress2(handle, cairo_image_surface_get_data(surface), image.pixelWidth(), cairo_image_surface_get_stride(surface),
                image.pixelHeight(), TJPF_BGRX, &jpeg, &size, subsampling, 90, TJFLAG_PROGRESSIVE);
    std::string out(reinterpret_cast<const char*>(jpeg), size);
    tjFree(jpeg);
    tjDestroy(handle);
    return out;
}

// A photo of the size: red above, blue below.
platform::Image halves(int width, int height) {
    platform::GraphicsContext picture({static_cast<double>(width), static_cast<double>(height)}, true, 1);
    picture.fillRect({0, 0, static_cast<double>(width), height / 2.0}, kRed);
    picture.fillRect({0, height / 2.0, static_cast<double>(width), height / 2.0}, kBlue);
    return picture.image();
}

// A photo of the size with a photo's detail (and a photo's data): red above, blue below, each
// with a fine grain of a few levels.
platform::Image grainyHalves(int width, int height) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    unsigned char* pixels = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::size_t>(y) * stride);
        const bool top = y < height / 2;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t grain = static_cast<std::uint32_t>((x * 7 + y * 13) % 17);
            const std::uint32_t strong = 232 + grain, weak = 4 + grain;
            row[x] = top ? (strong << 16) | (weak << 8) | weak : (weak << 16) | (weak << 8) | strong;
        }
    }
    cairo_surface_mark_dirty(surface);
    platform::Image image = platform::Image::fromSurface(surface, 1);
    cairo_surface_destroy(surface);
    return image;
}

// Photos far larger than a cell get a thumbnail the size of the cell: the app's own saves (PNG,
// read reduced), interlaced PNG pictures (read pass by pass) and progressive JPEG photos up to 48
// megapixels (whose decoder keeps coefficients for the whole size); those within the pixel budget
// decode at full resolution too.
TEST_F(PhotoPickersTest, LargePngAndProgressivePhotosGetCellSizedThumbnails) {
    struct Case {
        std::string name;
        std::function<std::string()> bytes;
        bool fullResolution;  // within the pixel budget
    };
    const std::vector<Case> cases{
        {"IMG_0005.png", [] { return *ImageCodec::encodePNG(halves(2400, 1800)); }, true},
        {"IMG_0006.jpg", [] { return progressiveJpeg(halves(2400, 1800)); }, true},
        {"IMG_0007.png", [] { return testsupport::interlacedPng(halves(1600, 1000)); }, true},
        // Large photos with a photo's data (two flat colours this large carry too little data for
        // the work of their size).
        {"IMG_0008.jpg", [] { return progressiveJpeg(grainyHalves(4000, 3000), TJSAMP_444); }, true},
        {"IMG_0009.jpg", [] { return progressiveJpeg(grainyHalves(6000, 4000), TJSAMP_444); }, true},
        {"IMG_0010.jpg", [] { return progressiveJpeg(grainyHalves(8000, 6000)); }, false},
    };
    for (const auto& c : cases) {
        write(c.name, c.bytes());
        const ui::AlbumAsset asset(platform::PhotoAlbum::folder() / c.name);
        const auto thumbnail = asset.thumbnail(150);
        ASSERT_FALSE(thumbnail.isNull()) << c.name;
        EXPECT_EQ(thumbnail.pixelWidth(), 150) << c.name;
        EXPECT_EQ(thumbnail.pixelHeight(), 150) << c.name;
        EXPECT_TRUE(near(thumbnail.colorAt(75, 10), kRed)) << c.name;
        EXPECT_TRUE(near(thumbnail.colorAt(75, 140), kBlue)) << c.name;
        const auto full = asset.fullResolutionImage();
        EXPECT_EQ(full.ok(), c.fullResolution) << c.name << ": " << full.error;
        if (!full.ok()) continue;
        EXPECT_TRUE(near(full.image.colorAt(10, 10), kRed)) << c.name;
        EXPECT_TRUE(near(full.image.colorAt(10, full.image.pixelHeight() - 10), kBlue)) << c.name;
    }
}

// An album file is never read whole past a size a photo has: a tiny picture padded to 40 MB is refused.
TEST_F(PhotoPickersTest, AnOversizedAlbumFileIsRefusedUnread) {
    std::string padded = *ImageCodec::encodeJPEG(platform::Image::filled(kRed, {1, 1}), 0.9);
    padded += std::string(40u * 1024 * 1024, '\0');
    write("IMG_0005.jpg", padded);
    const ui::AlbumAsset asset(platform::PhotoAlbum::folder() / "IMG_0005.jpg");
    const auto result = asset.fullResolutionImage();
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.error.find("larger than"), std::string::npos) << result.error;
    EXPECT_TRUE(asset.thumbnail(100).isNull());
}

}  // namespace photo_pickers_test
