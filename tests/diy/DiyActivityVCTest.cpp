// The editor screen: the picture's placement, the watermark, the picture post's and the shared
// page's "下一步", the tool panels chained and cancelled, and the reader's share editor.
#include <gtest/gtest.h>

#include "community/post/PostPictureRouter.h"
#include "core/net/PostNewTopicRequest.h"
#include "diy/editor/DiyActivityShareEditor.h"
#include "diy/editor/DiyActivityVC.h"
#include "diy/editor/TarnFilterView.h"
#include "diy/editor/TarnPaintingView.h"
#include "diy/editor/TarnStampView.h"
#include "diy/editor/WaterMark.h"
#include "platform/device/PhotoAlbum.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/Button.h"
#include "platform/ui/ViewRenderer.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LayoutConstraint.h"
#include "tests/diy/EditorScreenFixture.h"

namespace {

using platform::Color;
using platform::Image;
namespace ui = platform::ui;

// Records what the editor hands back.
class RecordingDelegate : public DiyActivityVCDelegate {
public:
    // Keeps the editor's address for an identity check and a copy of the picture, so both can be
    // examined after the press has returned.
    void diyActivity(ui::ViewController& editor, const Image& didCutImage) override {
        editors.push_back(&editor);
        pictures.push_back(didCutImage);
        // The depth has to be read during the call, because the editor leaves the stack once a
        // shared page has been handed over. An editor outside a navigation controller counts as
        // depth 0.
        depthAtCall = editor.navigationController() ? editor.navigationController()->viewControllers().size() : 0;
    }
    std::vector<ui::ViewController*> editors;
    std::vector<Image> pictures;
    std::size_t depthAtCall = 0;
};

// Opens editors above the fixture's two plain screens and finds the panel an editor shows. The
// tests press buttons directly and read the outcome from the stack, the delegate or the upload
// page.
class DiyActivityVCTest : public diytest::EditorScreenTest {
protected:
    // The router is set through static functions, so a page set by one test would still be there
    // in the next. Clearing it here is also what gives a test the state of having no upload page.
    void SetUp() override {
        EditorScreenTest::SetUp();
        PostPictureRouter::resetForTesting();
    }
    // The page makers set by the tests capture test locals by reference. They are dropped before
    // the base teardown, which still runs pending work on the main loop.
    void TearDown() override {
        PostPictureRouter::resetForTesting();
        EditorScreenTest::TearDown();
    }
    // Pushes an editor as the third screen, at index 2, without animation, so that a test can use
    // the stack at once. A shared page opened without a delegate is a case of its own.
    std::shared_ptr<DiyActivityVC> open(const Image& picture, bool shared = false,
                                        std::shared_ptr<DiyActivityVCDelegate> delegate = nullptr) {
        auto editor = std::make_shared<DiyActivityVC>();
        // The index 1 is the place of second in the stack, the screen that leaving the editor
        // returns to. A shared page carries no request, while a picture post carries the fixture's
        // request so that its identity can be checked later.
        editor->setItem({.image = picture, .navIndex = 1, .postTopicRequest = shared ? nullptr : request,
                         .shareForDevavev = shared});
        editor->setDelegate(delegate);
        nav->pushViewController(editor, false);
        return editor;
    }
    // Panels lie in the navigation controller's view, not in the editor's own, and the last
    // subview is the frontmost. The result is null when that subview is of another type, so
    // callers assert it before use.
    template <class Panel>
    std::shared_ptr<Panel> panelOnTop() const {
        const auto& subs = nav->view()->subviews();
        return subs.empty() ? nullptr : std::dynamic_pointer_cast<Panel>(subs.back());
    }

    std::shared_ptr<PostNewTopicRequest> request = std::make_shared<PostNewTopicRequest>();
};

// The picture is scaled to fit an area of 320 × 474 points and centred in the direction that has
// room left. Both the laid-out frame and the constraint constants are compared, so the two must
// agree.
TEST_F(DiyActivityVCTest, ThePictureIsPlacedByItsShape) {
    struct Case {
        platform::Size picture;
        ui::Rect frame;
    };
    // 1000 × 500 fills the width: the height is 320 / 2 = 160 and the top (474 - 160) / 2 = 157.
    // 500 × 1000 fills the height: the width is 474 / 2 = 237 and the left (320 - 237) / 2 = 41.5.
    // The square becomes 320 wide with its top at (474 - 320) / 2 = 77.
    const Case cases[] = {{{1000, 500}, {0, 157, 320, 160}},
                          {{500, 1000}, {41.5, 0, 237, 474}},
                          {{640, 640}, {0, 77, 320, 320}},
                          {{0, 10}, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture.width);
        // A width of 0 stands for a missing picture: the editor gets a null image and must place
        // it in an empty frame rather than divide by its size.
        auto editor = open(c.picture.width > 0 ? quadrants(c.picture.width, c.picture.height) : Image());
        editor->view()->layoutIfNeeded();
        EXPECT_EQ(editor->iconImageView()->frame(), c.frame);
        const auto& k = editor->pictureConstraints();
        EXPECT_DOUBLE_EQ(k.width->constant(), c.frame.width());
        EXPECT_DOUBLE_EQ(k.height->constant(), c.frame.height());
        EXPECT_DOUBLE_EQ(k.left->constant(), c.frame.x());
        EXPECT_DOUBLE_EQ(k.top->constant(), c.frame.y());
        // Takes this case's editor off again, so that the next one is also pushed directly above
        // second.
        nav->popToViewController(second.get(), false);
    }
}

TEST_F(DiyActivityVCTest, TheWaterMarkSitsTenPointsFromTheBottomRightCorner) {
    const Image background = Image::filled(Color::white(), {640, 640});
    const Image mark = Image::filled(diytest::kTopLeft, {60, 20});
    // The mark's left edge is 640 - 10 - 60 = 570 and its top 640 - 10 - 20 = 610, in points.
    const Image marked = imageWaterMarkWithBgImage(background, mark, {10, 10});
    EXPECT_EQ(marked.size(), (platform::Size{640, 640}));
    // The result is drawn at scale 2, so the point positions below are doubled to reach pixels:
    // the mark covers columns 1140 to 1259 and rows 1220 to 1259. The checks read its two outer
    // corner pixels and the neighbours just outside them.
    EXPECT_EQ(marked.scale(), 2);
    // The mark's top-left corner at (570, 610) points, its bottom-right at (630, 630).
    EXPECT_TRUE(near(marked.colorAt(570 * 2, 610 * 2), diytest::kTopLeft));
    EXPECT_TRUE(near(marked.colorAt(630 * 2 - 1, 630 * 2 - 1), diytest::kTopLeft));
    EXPECT_TRUE(near(marked.colorAt(570 * 2 - 1, 610 * 2), Color::white()));
    EXPECT_TRUE(near(marked.colorAt(570 * 2, 610 * 2 - 1), Color::white()));
    EXPECT_TRUE(near(marked.colorAt(630 * 2, 630 * 2), Color::white()));
    // Without a background there is nothing to mark, and the result is null even though the mark
    // itself is valid.
    EXPECT_TRUE(imageWaterMarkWithBgImage(Image(), mark, {10, 10}).isNull());
}

// The upload page must receive the same picture and the same request object that the editor was
// opened with; a watermark would make the picture differ.
TEST_F(DiyActivityVCTest, APicturePostGoesToTheUploadPageWithoutWaterMark) {
    std::vector<Image> uploaded;
    std::vector<std::shared_ptr<PostNewTopicRequest>> requests;
    PostPictureRouter::setUploadPage([&](auto req, Image picture, auto) {
        uploaded.push_back(picture);
        requests.push_back(req);
        return std::make_shared<ui::ViewController>();
    });
    const Image picture = Image::filled(diytest::kBottomLeft, {640, 640});
    auto editor = open(picture);
    press(editor->nextButton());
    ASSERT_EQ(uploaded.size(), 1u);
    EXPECT_TRUE(uploaded[0].sameAs(picture));
    EXPECT_EQ(requests[0], request);
    // The editor stays below the upload page.
    ASSERT_EQ(nav->viewControllers().size(), 4u);
    // Index 2 follows home and second, with the upload page above it at index 3, so going back
    // from the upload page leads to the editor again.
    EXPECT_EQ(nav->viewControllers()[2], editor);
}

// SetUp has cleared the router, so there is no page to push and the press must leave the stack as
// it was.
TEST_F(DiyActivityVCTest, WithoutAnUploadPageNextStaysOnTheEditor) {
    auto editor = open(Image::filled(diytest::kBottomLeft, {64, 64}));
    press(editor->nextButton());
    EXPECT_EQ(nav->topViewController(), editor);
}

// The delegate gets the marked picture first and the editor is popped afterwards. The checks cover
// that order as well as the picture.
TEST_F(DiyActivityVCTest, ASharedPageGoesToTheDelegateWatermarkedThenBackToTheReader) {
    auto delegate = std::make_shared<RecordingDelegate>();
    const Image page = Image::filled(diytest::kBottomLeft, {640, 640});
    auto editor = open(page, true, delegate);
    press(editor->nextButton());
    ASSERT_EQ(delegate->pictures.size(), 1u);
    EXPECT_EQ(delegate->editors[0], editor.get());
    EXPECT_EQ(delegate->depthAtCall, 3u);  // still on top during the call
    const Image& marked = delegate->pictures[0];
    EXPECT_EQ(marked.size(), page.size());
    // The mark changes the corner (its pixels are not the page's blue); the rest is the page.
    const auto markSize = DiyActivityVC::waterMarkImage().size();
    // With an empty mark the loop below would look at no pixel and fail without saying why, so the
    // size is checked first.
    ASSERT_GT(markSize.width, 0);
    bool corner = false;
    // The mark ends 10 points from the edges of the 640 point page, at 630, so it begins at 630
    // minus its own size. Positions are doubled for scale 2 and step by 2 pixels, one sample per
    // point. A single differing pixel is enough, since parts of a mark may let the page show
    // through.
    for (int x = 0; x < int(markSize.width) * 2; x += 2)
        for (int y = 0; y < int(markSize.height) * 2; y += 2)
            corner |= !near(marked.colorAt(int(630 - markSize.width) * 2 + x, int(630 - markSize.height) * 2 + y), diytest::kBottomLeft);
    EXPECT_TRUE(corner);
    EXPECT_TRUE(near(marked.colorAt(20, 20), diytest::kBottomLeft));
    EXPECT_EQ(nav->topViewController(), second);
}

// With nobody to receive the picture, the next button must not close the editor, or the work would
// be lost. The exit button does not depend on a delegate.
TEST_F(DiyActivityVCTest, ASharedPageWithoutDelegateStaysButExitStillReturns) {
    auto editor = open(Image::filled(diytest::kBottomLeft, {64, 64}), true);
    press(editor->nextButton());
    EXPECT_EQ(nav->topViewController(), editor);
    press(editor->exitButton());
    EXPECT_EQ(nav->topViewController(), second);
}

// Follows one picture through filter, painting and stickers. A confirmed panel replaces the
// editor's current picture, a cancelled one leaves it alone, and the next panel starts from
// whatever is current.
TEST_F(DiyActivityVCTest, PanelsStartFromTheCurrentPictureAndCancelChangesNothing) {
    const Image picture = quadrants(100, 100);
    auto editor = open(picture);
    // A filter confirmed: its result becomes the current picture.
    press(editor->filterButton());
    auto filter = panelOnTop<TarnFilterView>();
    ASSERT_TRUE(filter);
    EXPECT_EQ(filter->frame(), editor->view()->bounds());
    EXPECT_TRUE(filter->image().sameAs(picture));
    auto& items = filter->filterData();
    // The filter is looked up by name, so the test does not depend on its position in the list. If
    // the name is missing the index ends at the list's size, which the assertion catches before it
    // is used.
    std::size_t grey = 0;
    while (grey < items.size() && items[grey].filterName != "CIColorControls") ++grey;
    ASSERT_LT(grey, items.size());
    filter->collectionViewDidSelectItemAtIndexPath(*filter->collectionView(), ui::IndexPath::forItem(int(grey), 0));
    // The preview is kept before confirming, so that the editor's picture can be compared with
    // exactly what the panel showed.
    const Image filtered = filter->iconImageView()->image();
    press(filter->confirmButton());
    EXPECT_FALSE(filter->superview());
    EXPECT_TRUE(editor->currentImage().sameAs(filtered));
    EXPECT_FALSE(editor->currentImage().sameAs(picture));
    // The item keeps the picture the editor was opened with; edits go to the current image alone.
    EXPECT_TRUE(editor->item().image.sameAs(picture));

    // The painting panel starts from the filtered picture; cancelling it keeps that picture.
    press(editor->paintButton());
    auto painting = panelOnTop<TarnPaintingView>();
    ASSERT_TRUE(painting);
    EXPECT_TRUE(painting->image().sameAs(filtered));
    press(painting->cancelButton());
    EXPECT_FALSE(painting->superview());
    EXPECT_TRUE(editor->currentImage().sameAs(filtered));

    // A painting confirmed replaces it, and the next filter panel starts from the painting.
    press(editor->paintButton());
    painting = panelOnTop<TarnPaintingView>();
    ASSERT_TRUE(painting);
    press(painting->confirmButton());
    const Image painted = editor->currentImage();
    // No stroke was drawn, so the difference comes from confirming: the panel hands back a newly
    // drawn picture at its size on screen.
    EXPECT_FALSE(painted.sameAs(filtered));
    press(editor->filterButton());
    filter = panelOnTop<TarnFilterView>();
    ASSERT_TRUE(filter);
    EXPECT_TRUE(filter->image().sameAs(painted));
    press(filter->cancelButton());
    EXPECT_TRUE(editor->currentImage().sameAs(painted));
    // The sticker panel starts from the painting too; a sticker placed and confirmed replaces it.
    press(editor->stampButton());
    auto stamps = panelOnTop<TarnStampView>();
    ASSERT_TRUE(stamps);
    EXPECT_EQ(stamps->frame(), editor->view()->bounds());
    EXPECT_TRUE(stamps->image().sameAs(painted));
    press(stamps->cancelButton());
    EXPECT_TRUE(editor->currentImage().sameAs(painted));
    press(editor->stampButton());
    stamps = panelOnTop<TarnStampView>();
    ASSERT_TRUE(stamps);
    ASSERT_FALSE(stamps->stampPackageList().empty()) << "the first built-in pack";
    stamps->collectionViewDidSelectItemAtIndexPath(*stamps->subCollectionView(), ui::IndexPath::forItem(0, 0));
    // Read before confirming, while the sticker is still in place on the open panel. The at call
    // throws if the selection placed no sticker.
    const auto centre = stamps->userResizableViewList().at(0)->center();
    press(stamps->confirmButton());
    EXPECT_FALSE(stamps->superview());
    const Image stamped = editor->currentImage();
    EXPECT_FALSE(stamped.sameAs(painted));
    // Left of the sticker's middle the first sticker's face covers the picture; far from it the
    // picture is as it was.
    const int x = int((centre.x - 25) * 2), y = int((centre.y + 5) * 2);
    // The offsets of 25 points left and 5 down are doubled for scale 2: a centre at (160, 160)
    // would give pixel (270, 330). Comparing with the same pixel of the painting shows the
    // sticker's effect alone.
    EXPECT_FALSE(near(stamped.colorAt(x, y), painted.colorAt(x, y)));
    EXPECT_TRUE(near(stamped.colorAt(4, 4), painted.colorAt(4, 4)));
}

// A link opened while a panel shows pushes its screen over the editor: the screen shows whole, not
// under the panel; back on the editor the panel shows again as it was; a link that takes the editor
// off the stack takes the panel with it.
TEST_F(DiyActivityVCTest, APanelGoesAndComesBackWithItsScreen) {
    const Color linked = Color::rgb(40, 160, 220);
    // Samples the rendered screen at scale 2 in two places, the middle at (160, 284) points and
    // the lower left at (20, 500). Both must have the linked colour, so a panel covering either
    // place makes this false.
    auto screenShowsLinkedPage = [&] {
        const Image screen = ui::ViewRenderer::renderScreen(2);
        return near(screen.colorAt(320, 568), linked) && near(screen.colorAt(40, 1000), linked);
    };
    auto editor = open(quadrants(100, 180));
    press(editor->paintButton());
    auto painting = panelOnTop<TarnPaintingView>();
    ASSERT_TRUE(painting);
    // Makes sure the probe can tell the panel from the linked page before it is relied on.
    ASSERT_FALSE(screenShowsLinkedPage());

    auto link = std::make_shared<ui::ViewController>();
    link->view()->setBackgroundColor(linked);
    nav->pushViewController(link, false);
    EXPECT_TRUE(screenShowsLinkedPage());
    // A tap where the panel's confirm button was reaches the linked page, not the panel.
    window->tap({300, 22});
    // Confirming would have taken the panel out of its superview, so its still having one shows
    // that the tap did not reach the button.
    EXPECT_TRUE(painting->superview());

    nav->popViewControllerAnimated(false);
    EXPECT_TRUE(painting->superview());
    EXPECT_FALSE(painting->isHidden());
    EXPECT_FALSE(screenShowsLinkedPage());

    auto other = std::make_shared<ui::ViewController>();
    other->view()->setBackgroundColor(linked);
    // Popping to the root removes the editor together with second. The test still holds the panel,
    // so its missing superview can be checked after that.
    nav->popToRootViewControllerAnimated(false);
    nav->pushViewController(other, false);
    EXPECT_FALSE(painting->superview());
    EXPECT_TRUE(screenShowsLinkedPage());
}

// Opens the editor through the share editor instead of the fixture's own helper and checks the
// item it builds: marked as shared, returning to index 1, without a request. Pressing next then
// ends on the reader's screen.
TEST_F(DiyActivityVCTest, TheShareEditorOpensTheEditorOverTheReader) {
    auto delegate = std::make_shared<RecordingDelegate>();
    DiyActivityShareEditor editorForSharing;
    const Image page = Image::filled(diytest::kTopRight, {320, 480});
    editorForSharing.editForSharing(second, page, 1, delegate);
    auto editor = std::dynamic_pointer_cast<DiyActivityVC>(nav->topViewController());
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->item().isShareForDevavev());
    EXPECT_EQ(editor->item().navIndex, 1);
    EXPECT_FALSE(editor->item().postTopicRequest);
    press(editor->nextButton());
    ASSERT_EQ(delegate->pictures.size(), 1u);
    EXPECT_EQ(nav->topViewController(), second);
}

// Runs four cases, a single pixel and a very flat strip, each posted and shared, through filter,
// painting, hand-over and saving. These sizes are where rounding could leave a side of zero
// pixels.
TEST_F(DiyActivityVCTest, OddPicturesGoThroughFilterAndPaintingAndSaveWithoutError) {
    std::vector<Image> uploaded;
    PostPictureRouter::setUploadPage([&](auto, Image picture, auto) {
        uploaded.push_back(picture);
        return std::make_shared<ui::ViewController>();
    });
    for (const platform::Size size : {platform::Size{1, 1}, platform::Size{4000, 10}}) {
        for (const bool shared : {false, true}) {
            SCOPED_TRACE(std::to_string(int(size.width)) + (shared ? " shared" : " posted"));
            // The upload page is set once for all cases and keeps adding to this list, so it is
            // emptied to let the count of 1 below hold for this case.
            uploaded.clear();
            auto delegate = std::make_shared<RecordingDelegate>();
            const Image picture = Image::filled(diytest::kTopRight, size);
            auto editor = open(picture, shared, delegate);

            // Pixellate (blocks larger than the picture), then sharpen (reads neighbours), confirmed.
            press(editor->filterButton());
            auto filter = panelOnTop<TarnFilterView>();
            ASSERT_TRUE(filter);
            const auto& items = filter->filterData();
            // Both filters are picked in the same open panel, and one confirm follows.
            for (const char* name : {"CIPixellate", "CISharpenLuminance"}) {
                std::size_t at = 0;
                while (at < items.size() && items[at].filterName != name) ++at;
                ASSERT_LT(at, items.size()) << name;
                filter->collectionViewDidSelectItemAtIndexPath(*filter->collectionView(), ui::IndexPath::forItem(int(at), 0));
            }
            press(filter->confirmButton());
            const Image filtered = editor->currentImage();
            ASSERT_FALSE(filtered.isNull());
            EXPECT_EQ(filtered.pixelWidth(), picture.pixelWidth());

            // A dot tapped in the middle of the drawing, confirmed.
            press(editor->paintButton());
            auto painting = panelOnTop<TarnPaintingView>();
            ASSERT_TRUE(painting);
            // The drawing view needs its final bounds before its middle is computed, or the tap
            // could land beside the picture.
            painting->layoutIfNeeded();
            const auto drawn = painting->drawView()->bounds();
            // The tap is given in window coordinates, hence the conversion to a null view. It goes
            // through real touch handling, unlike the button presses.
            window->tap(painting->drawView()->convertPointToView({drawn.midX(), drawn.midY()}, nullptr));
            press(painting->confirmButton());
            const Image painted = editor->currentImage();
            ASSERT_FALSE(painted.isNull());
            EXPECT_FALSE(painted.sameAs(filtered));
            // The painting comes back at the picture's size on screen (the screen's width), in whole
            // pixels.
            EXPECT_EQ(painted.pixelWidth(), 640);
            // The strip shown 320 points wide is 320 × 10 / 4000 = 0.8 points high, or 1.6 pixels,
            // which rounds up to 2. Rounding up keeps even a thinner strip at one pixel or more.
            EXPECT_EQ(painted.pixelHeight(), int(std::ceil(painting->drawView()->bounds().height() * 2)));

            // Handed on: to the upload page as it is, or watermarked to the reader.
            press(editor->nextButton());
            Image finished;
            if (shared) {
                ASSERT_EQ(delegate->pictures.size(), 1u);
                finished = delegate->pictures[0];
            } else {
                ASSERT_EQ(uploaded.size(), 1u);
                finished = uploaded[0];
            }
            ASSERT_FALSE(finished.isNull());
            // Neither way of handing on may resize the picture: the watermark is drawn inside it.
            EXPECT_EQ(finished.size(), painted.size());

            // Saved to the album in both encodings; each file decodes to the finished picture's size.
            for (const char* kind : {"jpg", "png"}) {
                auto bytes = std::string(kind) == "jpg" ? platform::ImageCodec::encodeJPEG(finished, 0.0)
                                                        : platform::ImageCodec::encodePNG(finished);
                ASSERT_TRUE(bytes) << kind;
                const auto decoded = platform::ImageCodec::decode(*bytes);
                ASSERT_TRUE(decoded.ok()) << kind << ": " << decoded.error;
                EXPECT_EQ(decoded.image.pixelWidth(), finished.pixelWidth()) << kind;
                EXPECT_EQ(decoded.image.pixelHeight(), finished.pixelHeight()) << kind;
                // Shared with the completion, which may come after the wait ran out and this case ended.
                auto done = std::make_shared<bool>(false);
                auto error = std::make_shared<std::optional<std::string>>();
                // The bytes are moved into the save, so the decoding above has to come first.
                platform::PhotoAlbum::savePicture(std::move(*bytes), kind, [done, error](const std::optional<std::string>& e) {
                    *error = e;
                    *done = true;
                });
                // The completion arrives through the main loop, which has to be run here. The
                // error means nothing until done is set.
                ASSERT_TRUE(platform::MainLoop::instance().runUntil([&] { return *done; }, 10)) << kind;
                EXPECT_FALSE(*error) << kind << ": " << error->value_or("");
            }
            // A posted case leaves the editor and the upload page on the stack, and both go here.
            // A shared case has already returned to second.
            nav->popToViewController(second.get(), false);
        }
    }
}

}  // namespace
