// Every point of the picture can be reached while the painting or the sticker panel shows: no corner
// button, slider, colour strip or sticker grid lies over it, on a phone or an iPad, whatever the
// picture's shape; and a stroke along the picture's very bottom is in the result, which keeps the
// size the editor shows the picture at.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "diy/editor/PanelPictureFit.h"
#include "diy/editor/TarnDrawView.h"
#include "diy/editor/TarnPaintingView.h"
#include "diy/editor/TarnStampView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "tests/diy/DiyTestFixture.h"

namespace panelreachtest {
namespace {

namespace ui = platform::ui;
using platform::Color;
using platform::Image;

const Color kBlue = Color::rgb(0, 0, 255);

class PanelReachTest : public diytest::PanelTest {
protected:
    struct Screen {
        double width, height;
        const char* model;
    };
    void useScreen(const Screen& s) {
        platform::Screen::setBounds(s.width, s.height);
        platform::Device::setModel(s.model);
        window = std::make_shared<ui::Window>(ui::Rect{0, 0, s.width, s.height});
        window->makeKeyAndVisible();
    }
    // Whether a touch at each of the picture's corners, the middles of its edges and its centre
    // lands on the picture (or what lies on it) rather than on a tool of the panel.
    void expectEveryPointReached(ui::View& picture) {
        window->layoutIfNeeded();
        const ui::Rect r = picture.convertRectToView(picture.bounds(), nullptr);
        const double inset = 1;
        const double xs[] = {r.minX() + inset, r.midX(), r.maxX() - inset};
        const double ys[] = {r.minY() + inset, r.midY(), r.maxY() - inset};
        for (double x : xs)
            for (double y : ys) {
                auto hit = window->hitTest({x, y}, nullptr);
                EXPECT_TRUE(hit && (hit.get() == &picture || hit->isDescendantOfView(&picture)))
                    << "(" << x << ", " << y << ") lands on " << (hit ? hit->className() : std::string("nothing"));
            }
    }
};

TEST_F(PanelReachTest, EveryPointOfThePictureCanBeReachedWhileAPanelShows) {
    const Screen screens[] = {{375, 667, "iPhone"}, {320, 568, "iPhone"}, {414, 736, "iPhone"}, {768, 1024, "iPad"}};
    const platform::Size pictures[] = {{900, 1600}, {600, 800}, {500, 500}, {1600, 900}};
    for (const Screen& s : screens)
        for (const platform::Size picture : pictures) {
            SCOPED_TRACE(std::string(s.model) + " " + std::to_string(int(s.width)) + " wide, picture " +
                         std::to_string(int(picture.width)) + " x " + std::to_string(int(picture.height)));
            useScreen(s);
            const platform::Size screen{s.width, s.height};
            const platform::Size editorSize = panelPictureFrame(picture, screen).size;
            {
                SCOPED_TRACE("painting");
                std::vector<Image> results;
                auto panel = TarnPaintingView::create();
                panel->setImage(Image::filled(kBlue, picture));
                panel->setFrame({0, 0, s.width, s.height});
                panel->setPaintedImageBlock([&](const Image& result) { results.push_back(result); });
                window->addSubview(panel);
                expectEveryPointReached(*panel->iconImageView());
                // A stroke along the very bottom of the picture.
                auto draw = panel->drawView();
                const double w = draw->bounds().width(), h = draw->bounds().height();
                window->drag(draw->convertPointToView({4, h - 1.5}, nullptr), draw->convertPointToView({w - 4, h - 1.5}, nullptr),
                             0.1, 4);
                panel->confirmButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
                ASSERT_EQ(results.size(), 1u);
                const Image& result = results[0];
                EXPECT_NEAR(result.pixelWidth(), editorSize.width * 2, 1);
                EXPECT_NEAR(result.pixelHeight(), editorSize.height * 2, 1);
                const double sy = result.pixelHeight() / h;
                EXPECT_TRUE(closeTo(result.colorAt(result.pixelWidth() / 2, static_cast<int>((h - 1.5) * sy)), TarnPaintingView::colorList().front()));
                EXPECT_TRUE(closeTo(result.colorAt(result.pixelWidth() / 2, static_cast<int>((h - 12) * sy)), kBlue));
            }
            {
                SCOPED_TRACE("stickers");
                auto panel = TarnStampView::create();
                panel->setImage(Image::filled(kBlue, picture));
                panel->setFrame({0, 0, s.width, s.height});
                window->addSubview(panel);
                ASSERT_FALSE(panel->detailContainer()->isHidden());
                expectEveryPointReached(*panel->iconImageView());
            }
        }
}

}  // namespace
}  // namespace panelreachtest
