// What a person sees of the frame's screens: the base screen's back button in the bar, the
// placeholder of an unbuilt screen, and the first-launch guide sliding in, drawn at two pixels per
// point and touched where they are drawn.
#include <cmath>
#include <fstream>
#include <ostream>
#include <string>

#include "frame/BaseVC.h"
#include "frame/M2HelpView.h"
#include "frame/PlaceholderScreen.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/ViewRenderer.h"
#include "tests/frame/FrameTestFixture.h"

namespace {

namespace ui = platform::ui;
using frametest::FrameTest;
using platform::Color;

const Color kGreen = Color::rgb(161, 199, 24);

bool near(const Color& c, const Color& want, double tolerance = 0.05) {
    return std::abs(c.red - want.red) < tolerance && std::abs(c.green - want.green) < tolerance &&
           std::abs(c.blue - want.blue) < tolerance;
}

class ScreenDrawingTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        // The pictures the screens name: a dark glyph for the back arrow, red guide pages.
        platform::Image::setNamedLoader([](const std::string& name) -> platform::Image {
            if (name == "nav_back") return platform::Image::filled(Color::black(), {12, 21}, 2);
            return {};
        });
    }
    void TearDown() override {
        platform::Image::setNamedLoader({});
        FrameTest::TearDown();
    }
    // A stack with the frame's green bar and a base screen at its root.
    void showStack() {
        nav = ui::NavigationController::withRoot(std::make_shared<BaseVC>());
        nav->navigationBar().setBackgroundImage(platform::Image::filled(kGreen, {1, 1}));
        window->setRootViewController(nav);
        window->layoutIfNeeded();
    }
    static platform::Image shot() { return ui::ViewRenderer::renderScreen(2); }
    static Color at(const platform::Image& image, double x, double y) { return image.colorAt(int(x * 2), int(y * 2)); }
    // The rectangle (in points) of the pixels of one colour inside an area.
    static ui::Rect areaOf(const platform::Image& image, const Color& color, ui::Rect within) {
        int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
        for (int y = int(within.minY() * 2); y < int(within.maxY() * 2); ++y)
            for (int x = int(within.minX() * 2); x < int(within.maxX() * 2); ++x)
                if (near(image.colorAt(x, y), color)) {
                    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
                }
        if (x1 < 0) return {};
        return {x0 / 2.0, y0 / 2.0, (x1 - x0 + 1) / 2.0, (y1 - y0 + 1) / 2.0};
    }

};

TEST_F(ScreenDrawingTest, ThePushedBaseScreenShowsItsWhiteBackArrowOnTheGreenBarAndGoesBackWhenItIsTouched) {
    showStack();
    auto second = std::make_shared<BaseVC>();
    nav->pushViewController(second, false);
    window->layoutIfNeeded();

    auto image = shot();
    EXPECT_TRUE(near(at(image, 160, 10), kGreen));  // the status bar area is the bar's
    EXPECT_TRUE(near(at(image, 160, 50), kGreen));
    // The arrow, a template picture, in the button's white tint at the bar's left edge.
    ui::Rect arrow = areaOf(image, Color::white(), {0, 20, 160, 44});
    ASSERT_FALSE(arrow.isEmpty());
    EXPECT_NEAR(arrow.width(), 12, 0.5);
    EXPECT_NEAR(arrow.height(), 21, 0.5);
    EXPECT_LT(arrow.maxX(), 60);

    window->tap(arrow.center());
    advance(0.5);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    // The root screen's own arrow is back in the bar.
    EXPECT_EQ(nav->topViewController()->navigationItem().leftBarButtonItems().back()->customView()->superview().get(),
              &nav->navigationBar());
}

struct DescribeCase {
    ScreenKind kind;
    const char* params;
    const char* shown;
};

void PrintTo(const DescribeCase& c, std::ostream* os) { *os << ScreenRegistry::kindName(c.kind); }

class PlaceholderTextTest : public ScreenDrawingTest, public ::testing::WithParamInterface<DescribeCase> {};

TEST_P(PlaceholderTextTest, TheKindAndEachParameterShowAsALine) {
    const auto& c = GetParam();
    EXPECT_EQ(PlaceholderScreen::describe(c.kind, platform::Value::parse(c.params)), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PlaceholderTextTest,
    ::testing::Values(DescribeCase{ScreenKind::Search, "{}", "Search"},
                      DescribeCase{ScreenKind::Login, "{}", "Login"},
                      DescribeCase{ScreenKind::BookReader, "null", "BookReader"},
                      DescribeCase{ScreenKind::ClassifyScreen, R"({"titleStr": "热血", "subjectId": 3})",
                                   "ClassifyScreen\nsubjectId: 3\ntitleStr: 热血"},
                      DescribeCase{ScreenKind::WallPaperDIYDetail, R"({"idValue": "12", "circleWallPaper": false})",
                                   "WallPaperDIYDetail\ncircleWallPaper: false\nidValue: 12"},
                      DescribeCase{ScreenKind::PostBookComment, R"({"bookItem": {"bookId": 7}})",
                                   "PostBookComment\nbookItem: {\"bookId\":7}"},
                      DescribeCase{ScreenKind::DetailDownload, "[1, 2]", "DetailDownload\n[1,2]"}));

TEST_F(ScreenDrawingTest, APushedPlaceholderShowsWhatItStandsForUnderTheBarAndHasAWayBack) {
    showStack();
    platform::Value params = {{"titleStr", "热血"}, {"subjectId", 3}};
    auto screen = ScreenRegistry::makeScreen(ScreenKind::ClassifyScreen, params);
    nav->pushViewController(screen, true);
    advance(0.5);
    window->layoutIfNeeded();

    auto placeholder = std::dynamic_pointer_cast<PlaceholderScreen>(screen);
    ASSERT_TRUE(placeholder);
    auto text = placeholder->descriptionLabel();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "ClassifyScreen\nsubjectId: 3\ntitleStr: 热血");
    EXPECT_EQ(text->superview(), placeholder->view());
    ui::Rect shown = text->convertRectToView(text->bounds(), nullptr);
    EXPECT_GE(shown.minY(), 64);
    EXPECT_GT(shown.height(), 0);
    EXPECT_LE(shown.maxY(), 568);
    EXPECT_EQ(nav->navigationBar().titleLabel()->text(), "热血");

    // The back arrow sits in the bar where it is drawn; a touch there leaves the placeholder.
    auto back = placeholder->navigationItem().leftBarButtonItems().back()->customView();
    ASSERT_EQ(back->superview().get(), &nav->navigationBar());
    ui::Rect arrow = areaOf(shot(), Color::white(), {0, 20, 160, 44});
    ASSERT_FALSE(arrow.isEmpty());
    EXPECT_TRUE(back->convertRectToView(back->bounds(), nullptr).contains(arrow.center()));
    window->tap(arrow.center());
    advance(0.5);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

struct GuideCase {
    const char* name;
    bool pictures;
    Color page;  // what a guide page shows
};

void PrintTo(const GuideCase& c, std::ostream* os) { *os << c.name; }

class GuideDrawingTest : public ScreenDrawingTest, public ::testing::WithParamInterface<GuideCase> {};

TEST_P(GuideDrawingTest, TheGuideSlidesInFromTheRightAndCoversTheScreen) {
    // The guide reads its pages as JPEG files among the resources: red pages in the home folder's
    // overlay, or no resources at all.
    const auto shipped = platform::Bundle::resourcesDir();
    testsupport::TempDir empty;
    if (GetParam().pictures) {
        const auto overlay = platform::HomeFolder::resourceOverlay();
        std::filesystem::create_directories(overlay);
        const auto page = platform::ImageCodec::encodeJPEG(platform::Image::filled(GetParam().page, {320, 568}, 2), 0.9);
        ASSERT_TRUE(page);
        for (const auto& name : M2HelpView::imageNamesForDevice())
            std::ofstream(overlay / (name + "@2x.jpg"), std::ios::binary) << *page;
    } else {
        platform::Bundle::setResourcesDir(empty.path());
    }
    struct Restore {
        std::filesystem::path dir;
        ~Restore() { platform::Bundle::setResourcesDir(dir); }
    } restore{shipped};
    window->setBackgroundColor(Color::rgb(0, 0, 255));
    appDelegate->initHelpView();
    auto behind = at(shot(), 100, 300);
    EXPECT_TRUE(near(behind, Color::rgb(0, 0, 255))) << GetParam().name;
    advance(0.25);
    auto halfway = shot();
    EXPECT_TRUE(near(at(halfway, 100, 300), Color::rgb(0, 0, 255))) << GetParam().name;
    EXPECT_TRUE(near(at(halfway, 250, 300), GetParam().page)) << GetParam().name;
    advance(0.3);
    auto covered = shot();
    EXPECT_TRUE(near(at(covered, 5, 5), GetParam().page)) << GetParam().name;  // no status bar over it
    EXPECT_TRUE(near(at(covered, 100, 300), GetParam().page)) << GetParam().name;
    EXPECT_TRUE(near(at(covered, 315, 560), GetParam().page)) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Pages, GuideDrawingTest,
                         ::testing::Values(GuideCase{"Pictures", true, Color::rgb(255, 0, 0)},
                                           GuideCase{"PicturesMissing", false, Color::white()}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
