// The topic composer: its photo rows, the photo cap, what publishing sends and where it returns,
// against the stand-in's upload service and "adddiscuss_v2".
#include "community/post/PostTopicVC.h"

#include "community/post/CustomImageView.h"
#include "community/post/V3PostTopicView.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/AlbumPickerController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "tests/community/PostFixture.h"

namespace posttest {
namespace {


// Encodes and decodes a real JPEG of the given size. JPEG does not keep exact pixels but does keep
// the dimensions, so tests tell photos apart by their width.
platform::Image picture(int w, int h) { return platform::ImageCodec::decode(jpeg(w, h)).image; }

// Drives the composer through its fields and buttons and reads the outcome from the screen, from
// the last request and from the server's state. The helpers act on the composer member, which
// openComposer sets or a test assigns itself.
class PostTopicVCTest : public PostFixture {
protected:
    // The request stays shared between the test and the composer, so a test can change its
    // community, return screen or destination after the composer is open. Passing nullopt leaves
    // the community unset.
    std::shared_ptr<PostTopicVC> openComposer(std::optional<std::string> community = "1") {
        request = std::make_shared<PostNewTopicRequest>();
        request->communityId = std::move(community);
        request->homeVC = home;
        composer = std::make_shared<PostTopicVC>(request);
        nav->pushViewController(composer, false);
        advance(0.5);
        window->layoutIfNeeded();
        return composer;
    }
    std::vector<std::shared_ptr<CustomImageView>> thumbnails() const {
        std::vector<std::shared_ptr<CustomImageView>> out;
        // Other subviews of the strip are skipped; the thumbnails come out in the order in which
        // they were added to it.
        for (const auto& sub : composer->photosView.lock()->subviews())
            if (auto t = std::dynamic_pointer_cast<CustomImageView>(sub)) out.push_back(t);
        return out;
    }
    void addPhotos(int n, int firstWidth = 10) {
        // Widths rise by one from firstWidth, so every photo of a call can be recognised: three
        // photos from 10 are 10, 11 and 12 wide.
        for (int i = 0; i < n; ++i) composer->addPhotoToPhotoViewWithImage(picture(firstWidth + i, 10));
    }
    void type(const std::string& title, const std::string& text) {
        composer->topicTitleTextField.lock()->setText(title);
        composer->topicContentTextView.lock()->setText(text);
    }
    void publish() {
        composer->rightButton->sendActionsForControlEvents(ui::ControlEvent::TouchDown | ui::ControlEvent::TouchUpInside);
    }
    int posts() { return server.script().requestCount(kPost); }
    Value postedBody() {
        auto r = server.script().lastRequest(kPost);
        // Gives a null value when nothing has been posted, so callers compare against that instead
        // of reading a missing request.
        return r ? r->body : Value();
    }
    Value newestGeneralTopic() {
        // Community 1 is the one openComposer names by default; the first entry is taken as the
        // newest.
        auto list = state->topicList({.communityid = 1, .hasCommunity = true, .isgood = 0});
        return list.empty() ? Value() : list[0];
    }

    std::shared_ptr<PostNewTopicRequest> request;
    std::shared_ptr<PostTopicVC> composer;
};

TEST_F(PostTopicVCTest, TheComposerIsLaidOutAsItsScreenDescribes) {
    openComposer();
    EXPECT_EQ(composer->navigationItem().title(), "新话题");
    auto text = composer->topicContentTextView.lock();
    EXPECT_EQ(text->placeholder(), "请输入话题内容，500字以内哦~喵~");
    EXPECT_TRUE(text->text().empty());
    EXPECT_EQ(text->frame().height(), 190);  // a 375 × 667 screen
    EXPECT_EQ(composer->topicScrollView.lock()->frame().y(), 64);
    EXPECT_EQ(composer->rightButton->currentTitle(), "发布");
    EXPECT_EQ(composer->rightButton->frame(), (ui::Rect{0, 0, 34, 44}));
    EXPECT_EQ(composer->activityView->frame(), (ui::Rect{0, 12, 20, 20}));
    EXPECT_EQ(window->firstResponder(), composer->topicTitleTextField.lock());
}

TEST_F(PostTopicVCTest, ThumbnailsFillRowsByScreenWidth) {
    struct Case {
        double width;
        std::vector<ui::Point> origins;
    };
    // Thumbnails are 68 wide with a gap of 8, hence steps of 76. A fifth in the row would end at
    // 304 + 68 = 372: the 414 screen takes it, while the 375 screen still breaks after four, as
    // the 320 one does.
    const std::vector<Case> cases = {
        {320, {{0, 0}, {76, 0}, {152, 0}, {228, 0}, {0, 76}, {76, 76}}},
        {375, {{0, 0}, {76, 0}, {152, 0}, {228, 0}, {0, 76}, {76, 76}}},
        {414, {{0, 0}, {76, 0}, {152, 0}, {228, 0}, {304, 0}, {0, 76}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        // SetUp has already opened a window, and each round leaves one behind. It is closed first,
        // and the new width is set before the composer is made, since the rows depend on it.
        closeWindow();
        openWindow(c.width, 667);
        openComposer();
        addPhotos(7);
        const auto all = thumbnails();
        ASSERT_EQ(all.size(), 6u) << "the seventh slot never exists";
        for (std::size_t i = 0; i < all.size(); ++i) {
            EXPECT_EQ(all[i]->frame(), (ui::Rect{c.origins[i].x, c.origins[i].y, 68, 68})) << i;
            EXPECT_EQ(all[i]->tag(), static_cast<long>(i) + 1);
            EXPECT_EQ(all[i]->deleButton()->tag(), static_cast<long>(i) + 1);
            // The photo leaves 10 free at the top and the right of its 68 square. The button fills
            // the upper right corner, since 45 + 23 = 68, and overlaps the photo by 13 each way.
            EXPECT_EQ(all[i]->photoImageView()->frame(), (ui::Rect{0, 10, 58, 58}));
            EXPECT_EQ(all[i]->deleButton()->frame(), (ui::Rect{45, 0, 23, 23}));
        }
    }
}

TEST_F(PostTopicVCTest, DeletingTheSecondOfFiveClosesTheGapAndRenumbers) {
    openComposer();
    addPhotos(5, 10);  // widths 10 to 14 tell the photos apart
    const auto before = thumbnails();
    std::vector<ui::Rect> frames;
    // Frames are copied before the deletion, because the remaining thumbnails are moved and their
    // old places could not be read afterwards.
    for (const auto& t : before) frames.push_back(t->frame());
    before[1]->deleButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    auto after = thumbnails();
    ASSERT_EQ(after.size(), 4u);
    // Index 1 is the photo of width 11. The others keep their order and move up one slot each, so
    // the four left fill the first four of the saved frames.
    const int widths[] = {10, 12, 13, 14};
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i]->photo().pixelWidth(), widths[i]);
        EXPECT_EQ(after[i]->frame(), frames[i]);
        EXPECT_EQ(after[i]->tag(), static_cast<long>(i) + 1);
        EXPECT_EQ(after[i]->deleButton()->tag(), static_cast<long>(i) + 1);
    }
    // The renumbered buttons remove the right photos; a new photo goes after the last.
    after[2]->deleButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    composer->addPhotoToPhotoViewWithImage(picture(20, 10));
    after = thumbnails();
    std::vector<int> shown;
    for (const auto& t : after) shown.push_back(t->photo().pixelWidth());
    // The second deletion hits width 13, whose tag went from 4 to 3 when the gap closed. With the
    // old tag it would have removed another photo, and 14 would not be followed by the new 20.
    EXPECT_EQ(shown, (std::vector<int>{10, 12, 14, 20}));
    EXPECT_EQ(after.back()->tag(), 4);
    EXPECT_EQ(after.back()->frame(), frames[3]);
}

TEST_F(PostTopicVCTest, TheAlbumOffersWhatIsLeftOfSixAndAFullStripOpensNothing) {
    openComposer();
    addPhotos(4);
    composer->photoAlbumButton.lock()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    advance(0.5);
    // The picker is presented inside a navigation controller of its own, so it is reached through
    // that controller's top screen.
    auto inNav = std::dynamic_pointer_cast<ui::NavigationController>(composer->presentedViewController());
    ASSERT_TRUE(inNav);
    auto picker = std::dynamic_pointer_cast<ui::AlbumPickerController>(inNav->topViewController());
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->title(), "相簿");
    EXPECT_TRUE(picker->allowsMultipleSelection());
    // Six less the four already in the strip leaves two.
    EXPECT_EQ(picker->maximumNumberOfSelection(), 2u);
    // The picker has to be gone before the loop below, which takes an absent presented screen as
    // proof that a button opened nothing.
    picker->cancel();
    advance(0.5);
    addPhotos(2);
    for (const auto& button : {composer->photoAlbumButton.lock(), composer->carmeraButton.lock()}) {
        button->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
        advance(0.5);
        EXPECT_FALSE(composer->presentedViewController());
        EXPECT_EQ(toast(), "一次最多发布6张图片！");
    }
}

TEST_F(PostTopicVCTest, AlbumPhotosArriveInOrderAndBrokenFilesAreLeftOut) {
    fillAlbum({{120, 90}, {90, 120}});
    addBrokenAlbumFile();
    openComposer();
    composer->openSystemPhotoAlbum();
    advance(0.5);
    auto inNav = std::dynamic_pointer_cast<ui::NavigationController>(composer->presentedViewController());
    auto picker = std::dynamic_pointer_cast<ui::AlbumPickerController>(inNav->topViewController());
    // The broken file is listed like the pictures; it drops out only when the import tries to
    // decode it.
    ASSERT_EQ(picker->assets().size(), 3u);
    // Picked as 1, 2, 0: the 90 wide picture, the broken file, the 120 wide picture. The result is
    // 90 then 120, so the order of picking counts, not the album's, and the failed file leaves no
    // gap.
    ASSERT_TRUE(picker->pickAssetsAtIndexes({1, 2, 0}));
    EXPECT_TRUE(composer->isImportingPhotos());
    // The form is locked while the import runs, and it has to be unlocked at the end even though
    // one file failed.
    EXPECT_FALSE(composer->contentView.lock()->isUserInteractionEnabled());
    ASSERT_TRUE(runUntil([&] { return !composer->isImportingPhotos(); }, 10));
    EXPECT_TRUE(composer->contentView.lock()->isUserInteractionEnabled());
    std::vector<int> widths;
    for (const auto& t : thumbnails()) widths.push_back(t->photo().pixelWidth());
    EXPECT_EQ(widths, (std::vector<int>{90, 120}));
}

TEST_F(PostTopicVCTest, ATitleATextOrAPhotoAloneIsSentAndNoneIsRefused) {
    struct Case {
        const char* name;
        std::string title, text;
        int photos;
        bool sent;
    };
    // Nothing is trimmed, so spaces alone make a title. The hint is kept apart from the text, so
    // typing its exact words counts as content.
    const std::vector<Case> cases = {
        {"nothing", "", "", 0, false},
        {"title only", "只有标题", "", 0, true},
        {"spaces count", "   ", "", 0, true},
        {"text only", "", "只有正文", 0, true},
        {"text equal to the hint", "", "请输入话题内容，500字以内哦~喵~", 0, true},
        {"photo only", "", "", 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openComposer();
        type(c.title, c.text);
        addPhotos(c.photos);
        // Earlier rounds have posted too, so requests are counted from this point on, and the
        // counter has to exist before publish().
        auto sent = sentFromNow({kPost});
        publish();
        if (!c.sent) {
            EXPECT_EQ(toast(), "发布内容不能都为空！");
            EXPECT_EQ(sent.settledCount(0.2), 0);
            // Leaves the refused composer, which the other rounds do by publishing, so that the
            // next one opens above the home screen again.
            nav->popToRootViewControllerAnimated(false);
            continue;
        }
        EXPECT_TRUE(composer->rightButton->isHidden());
        EXPECT_TRUE(composer->activityView->isAnimating());
        ASSERT_TRUE(runUntil([&] { return nav->topViewController() == home; }, 10));
        EXPECT_EQ(toast(), "发帖成功");
        const Value body = postedBody();
        // The default text tells a missing field from an empty one: the title is sent even when
        // empty, while empty content is left out of the body.
        EXPECT_EQ(body.value("title", std::string("<absent>")), c.title);
        EXPECT_EQ(body.value("content", std::string("<absent>")), c.text.empty() ? "<absent>" : c.text);
        EXPECT_EQ(body["discusstype"], "0");
        EXPECT_EQ(body["communityid"], "1");
        advance(1);
    }
}

TEST_F(PostTopicVCTest, MarkupQuotesEmojiAndLongTextsArriveUnchanged) {
    std::string longText;
    // 10,000 characters of three bytes each make 30,000 bytes, far beyond the 500 that the hint
    // mentions; text set this way is sent whole.
    for (int i = 0; i < 10000; ++i) longText += "长";
    const std::string title = "<b>\"标题\"</b> it's & " + kEmoji;
    openComposer();
    type(title, longText + kEmoji);
    publish();
    ASSERT_TRUE(runUntil([&] { return nav->topViewController() == home; }, 10));
    const Value topic = newestGeneralTopic();
    EXPECT_EQ(topic["title"], title);
    EXPECT_EQ(topic["content"], longText + kEmoji);
}

TEST_F(PostTopicVCTest, SignedOutPublishingOpensTheLoginAndKeepsTheForm) {
    GlobalUserInfo::sharedInstance().setIsLogin(false);
    openComposer();
    type("标题", "正文");
    addPhotos(2);
    publish();
    advance(0.5);
    auto login = top<PlaceholderScreen>();
    ASSERT_TRUE(login);
    EXPECT_EQ(login->kind(), ScreenKind::Login);
    // The login check comes before anything is sent, so the form can wait unchanged under the
    // login screen.
    EXPECT_EQ(posts(), 0);
    nav->popViewControllerAnimated(false);
    EXPECT_EQ(composer->topicTitleTextField.lock()->text(), "标题");
    EXPECT_EQ(composer->topicContentTextView.lock()->text(), "正文");
    EXPECT_EQ(thumbnails().size(), 2u);
    EXPECT_FALSE(composer->rightButton->isHidden());
}

TEST_F(PostTopicVCTest, AFailureKeepsEverythingForAnotherTry) {
    openComposer(std::nullopt);  // the post is refused without a community
    type("标题", "正文");
    addPhotos(1);
    publish();
    ASSERT_TRUE(runUntil([&] { return toast() == "发帖失败"; }, 10));
    // After a refusal the composer has to undo what publishing did to it: the button returns, the
    // spinner stops and the form can be edited again.
    EXPECT_EQ(nav->topViewController(), composer);
    EXPECT_FALSE(composer->rightButton->isHidden());
    EXPECT_FALSE(composer->activityView->isAnimating());
    EXPECT_TRUE(composer->contentView.lock()->isUserInteractionEnabled());
    EXPECT_EQ(composer->topicTitleTextField.lock()->text(), "标题");
    EXPECT_EQ(thumbnails().size(), 1u);
    // The same form goes out once the post names its community.
    request->communityId = "1";
    publish();
    ASSERT_TRUE(runUntil([&] { return nav->topViewController() == home; }, 10));
    EXPECT_EQ(newestGeneralTopic()["title"], "标题");
}

TEST_F(PostTopicVCTest, GoingToTheCirclePopsToTheRootAndSaysSo) {
    auto middle = std::make_shared<ui::ViewController>();
    nav->pushViewController(middle, false);
    openComposer();
    // The return screen is set to one that is not the root, so ending at home shows that
    // goToDisscussVC takes precedence over homeVC.
    request->homeVC = middle;
    request->goToDisscussVC = true;
    int heard = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        "kPostTopicVCDidPop", [&](const platform::Notification&) { ++heard; });
    type("标题", "");
    publish();
    ASSERT_TRUE(runUntil([&] { return heard == 1; }, 10));
    EXPECT_EQ(nav->topViewController(), home);
}

TEST_F(PostTopicVCTest, AReturnScreenGoneLeavesToTheScreenUnderTheComposer) {
    // This screen lies between home and the composer. It tells going back one screen apart from
    // going to the root, which would end at home.
    auto under = std::make_shared<ui::ViewController>();
    nav->pushViewController(under, false);
    openComposer();
    request->homeVC.reset();
    type("标题", "");
    publish();
    ASSERT_TRUE(runUntil([&] { return nav->topViewController() == under; }, 10));
}

TEST_F(PostTopicVCTest, ATopicWithTwoAlbumPhotosSentThroughTheChooserComesFirstInTheGeneralCircle) {
    fillAlbum({{120, 90}, {90, 120}});
    auto start = std::make_shared<PostNewTopicRequest>();
    start->communityId = "1";
    start->homeVC = home;
    V3PostTopicView::showPostTopicViewWithHomeVc(home, start);
    advance(0.5);
    auto chooser = V3PostTopicView::choosersInWindow().at(0);
    chooser->picButton.lock()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    advance(0.5);
    // The chooser makes this composer, not openComposer, so the member is set by hand; type() and
    // thumbnails() below depend on it.
    composer = top<PostTopicVC>();
    ASSERT_TRUE(composer);
    type("两张图", "图文" + kEmoji);
    composer->openSystemPhotoAlbum();
    advance(0.5);
    auto inNav = std::dynamic_pointer_cast<ui::NavigationController>(composer->presentedViewController());
    std::dynamic_pointer_cast<ui::AlbumPickerController>(inNav->topViewController())->pickAssetsAtIndexes({1, 0});
    // Both imports have to finish before publishing, or the topic would go out with fewer
    // pictures.
    ASSERT_TRUE(runUntil([&] { return thumbnails().size() == 2; }, 10));
    publish();
    ASSERT_TRUE(runUntil([&] { return nav->topViewController() == home; }, 15));
    const Value topic = newestGeneralTopic();
    EXPECT_EQ(topic["title"], "两张图");
    EXPECT_EQ(topic["content"], "图文" + kEmoji);
    ASSERT_TRUE(topic["picurls"].is_array());
    ASSERT_EQ(topic["picurls"].size(), 2u);
    // Index 1 was picked first, so the 90 wide picture leads. The order of picking lasts through
    // import, upload and the stored topic.
    EXPECT_EQ(topic["picurls"][0]["width"], 90);
    EXPECT_EQ(topic["picurls"][1]["width"], 120);
}

}  // namespace
}  // namespace posttest
