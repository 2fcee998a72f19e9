// The book review composer: its stars, the attachment bar, the comic name from the picker, what
// publishing sends, and the composer the detail page's parameters make.
#include "community/post/PostBookComment.h"

#include "community/post/ListImageView.h"
#include "community/post/PostBookCommentView.h"
#include "community/post/PostScreens.h"
#include "community/post/SearchBookVC.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "tests/community/PostFixture.h"

namespace posttest {
namespace {

using apiserver::SampleCatalogue;
constexpr long long kCircle = SampleCatalogue::kFirstSectionId;

// The parameters the comic detail page's "吐槽" opens the composer with.
Value detailPageParams(long long comicId, const std::string& name) {
    // Ids are passed as text and goToDisscussVC as a boolean. Community 2 and section kCircle are
    // also what newestOfCircle filters by, so a published review can be found again there.
    return Value{{"request", {{"communityId", "2"}, {"communitysectionid", std::to_string(kCircle)}, {"goToDisscussVC", false}}},
                 {"bookItem", {{"bookId", std::to_string(comicId)}, {"coverurl", ""}, {"name", name}, {"author", "作者"},
                               {"bigbookview", "12"}}}};
}

class PostBookCommentTest : public PostFixture {
protected:
    void SetUp() override {
        PostFixture::SetUp();
        // Comes after the base SetUp, which resets the screen registry and would wipe out an
        // earlier registration.
        registerPostScreens();
        // The detail page under the composer.
        detail = std::make_shared<ui::ViewController>();
        nav->pushViewController(detail, false);
    }

    std::shared_ptr<PostBookComment> openComposer(const std::string& name = "评论的漫画") {
        // Goes through the registry, not the constructor, so that turning the parameters into a
        // request and a book item is tested too. The cast gives null when the registry makes
        // another kind of screen.
        composer = std::dynamic_pointer_cast<PostBookComment>(
            ScreenRegistry::makeScreen(ScreenKind::PostBookComment, detailPageParams(SampleCatalogue::kFirstComicId, name)));
        if (!composer) return nullptr;
        nav->pushViewController(composer, false);
        advance(0.5);
        // Runs after the push has had time to finish, so that frames read by a test are laid out.
        window->layoutIfNeeded();
        return composer;
    }
    std::vector<std::string> starImages() const {
        std::vector<std::string> out;
        for (const auto& star : composer->gradeCollections) {
            // The composer's list holds the stars weakly; locking them works as long as the
            // composer's view keeps them.
            const auto image = star.lock()->imageForState(ui::ControlStates::Normal);
            out.push_back(image.name());
        }
        return out;
    }
    void touchStar(std::size_t index) {
        // Stars react when the finger goes down, so no touch-up event is sent.
        composer->gradeCollections.at(index).lock()->sendActionsForControlEvents(ui::ControlEvent::TouchDown);
    }
    void publish() {
        composer->publishButton()->sendActionsForControlEvents(ui::ControlEvent::TouchDown | ui::ControlEvent::TouchUpInside);
    }
    Value newestOfCircle() {
        // Reads the server's own state and takes the first entry as the newest. An empty list
        // gives a null value, which then fails the caller's comparisons.
        auto list = state->topicList({.communityid = 2, .hasCommunity = true, .sectionid = kCircle, .isgood = 0});
        return list.empty() ? Value() : list[0];
    }

    std::shared_ptr<ui::ViewController> detail;
    std::shared_ptr<PostBookComment> composer;
};

TEST_F(PostBookCommentTest, TheDetailPagesParametersMakeTheComposer) {
    ASSERT_TRUE(openComposer("名字"));
    EXPECT_EQ(composer->navigationItem().title(), "发布书评");
    EXPECT_EQ(composer->bookTitle.lock()->text(), "名字");
    EXPECT_EQ(composer->item->bookId, std::to_string(SampleCatalogue::kFirstComicId));
    EXPECT_EQ(composer->request->communityId, "2");
    EXPECT_EQ(composer->request->communitysectionid, std::to_string(kCircle));
    EXPECT_FALSE(composer->request->goToDisscussVC);
    // With no grade in the parameters the composer starts at 3, shown as three lit stars of five.
    EXPECT_EQ(composer->gradeScore, 3);
    EXPECT_EQ(starImages(), (std::vector<std::string>{"circle_select_grade", "circle_select_grade", "circle_select_grade",
                                                      "circle_unselect_grade", "circle_unselect_grade"}));
    auto text = composer->commentContent.lock();
    EXPECT_EQ(text->placeholder(), "请输入话题内容，500字以内哦~喵~");
    EXPECT_TRUE(text->text().empty());
    EXPECT_EQ(window->firstResponder(), text);
}

TEST_F(PostBookCommentTest, StarsLightUpToTheTouchedOne) {
    openComposer();
    touchStar(4);
    // The grade is the star's index plus one: index 4 gives 5, and index 0 then brings it down to
    // 1, so touching a lower star puts out those above it.
    EXPECT_EQ(composer->gradeScore, 5);
    touchStar(0);
    EXPECT_EQ(composer->gradeScore, 1);
    EXPECT_EQ(starImages(), (std::vector<std::string>{"circle_select_grade", "circle_unselect_grade", "circle_unselect_grade",
                                                      "circle_unselect_grade", "circle_unselect_grade"}));
}

TEST_F(PostBookCommentTest, TheBarRidesOnTheKeyboardOnlyWhileTheComposerIsOnScreen) {
    openComposer();
    auto bar = composer->functionView;
    // The bar is a child of the window and not of the composer's view, so it does not come and go
    // with that view; the composer has to add and remove it.
    ASSERT_EQ(bar->superview().get(), window.get());
    advance(0.5);
    const double keyboard = ui::Keyboard::shared().height();
    ASSERT_GT(keyboard, 0);
    // The window is 667 high and the bar 40, so the bar's lower edge meets the keyboard's top. A
    // keyboard of 216 would put the bar at 411.
    EXPECT_EQ(bar->frame().y(), 667 - keyboard - 40);
    composer->view()->endEditing(true);
    advance(0.5);
    // With the keyboard gone the bar starts at the window's lower edge, which leaves it just out
    // of sight while still in the window.
    EXPECT_EQ(bar->frame().y(), 667);
    // The book button opens the picker for a name; the bar leaves the window meanwhile.
    bar->bookButton.lock()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    advance(0.5);
    auto picker = top<SearchBookVC>();
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->type, 1);
    EXPECT_EQ(bar->superview(), nullptr);
    nav->popViewControllerAnimated(false);
    advance(0.5);
    EXPECT_EQ(bar->superview().get(), window.get());
    nav->popViewControllerAnimated(false);
    advance(0.5);
    // The test still holds the composer here, so the bar has to leave because the screen was
    // popped, not because the composer was destroyed.
    EXPECT_EQ(bar->superview(), nullptr);
}

TEST_F(PostBookCommentTest, APickedComicsNameIsAppendedInTitleMarks) {
    openComposer();
    // Text already in place tells appending the name apart from replacing the content.
    composer->commentContent.lock()->setText("开头");
    composer->functionView->bookButton.lock()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    advance(0.5);
    auto picker = top<SearchBookVC>();
    ASSERT_TRUE(picker);
    auto field = picker->searchField.lock();
    field->setText("C++");
    field->sendActionsForControlEvents(ui::ControlEvent::EditingChanged);
    // Results arrive later through the main loop; selecting row 0 before the source is filled
    // would pick from an empty list.
    ASSERT_TRUE(runUntil([&] { return !picker->dataSource().empty(); }, 10));
    picker->tableViewDidSelectRowAtIndexPath(*picker->tableView.lock(), ui::IndexPath{0, 0});
    advance(0.5);
    EXPECT_EQ(nav->topViewController(), composer);
    EXPECT_EQ(composer->commentContent.lock()->text(), std::string("开头《") + SampleCatalogue::kPlusPlusComicName + "》");
    EXPECT_EQ(window->firstResponder(), composer->commentContent.lock());
}

TEST_F(PostBookCommentTest, TheBarsPictureButtonsStopAtSix) {
    openComposer();
    for (int i = 0; i < 6; ++i) composer->addPhotoToPhotoViewWithImage(platform::ImageCodec::decode(jpeg(10 + i, 10)).image);
    EXPECT_EQ(composer->numberOfPhotos(), 6u);
    auto thumbnail = std::dynamic_pointer_cast<ListImageView>(composer->photosView.lock()->subviews().back());
    ASSERT_TRUE(thumbnail);
    // Tags count from 1, so the sixth thumbnail's button carries 6.
    EXPECT_EQ(thumbnail->deleteButton()->tag(), 6);
    for (const auto& button : {composer->functionView->photoButton.lock(), composer->functionView->cameraButton.lock()}) {
        button->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
        advance(0.5);
        EXPECT_FALSE(composer->presentedViewController());
        EXPECT_EQ(toast(), "一次最多发布6张图片！");
    }
}

TEST_F(PostBookCommentTest, AReviewGoesToTheComicsCircleWithItsGradeAndReturnsToTheDetailPage) {
    fillAlbum({{120, 90}, {90, 120}});
    openComposer("我的书评");
    touchStar(3);
    composer->commentContent.lock()->setText("好看" + kEmoji);
    composer->openSystemPhotoAlbum();
    advance(0.5);
    auto inNav = std::dynamic_pointer_cast<ui::NavigationController>(composer->presentedViewController());
    std::dynamic_pointer_cast<ui::AlbumPickerController>(inNav->topViewController())->pickAssetsAtIndexes({0, 1});
    // Picked photos are imported after the picker returns. Publishing before both are in would
    // send a review with fewer pictures.
    ASSERT_TRUE(runUntil([&] { return composer->numberOfPhotos() == 2; }, 10));
    publish();
    EXPECT_TRUE(composer->publishButton()->isHidden());
    ASSERT_TRUE(runUntil([&] { return nav->topViewController() == detail; }, 15));
    EXPECT_EQ(toast(), "发帖成功");
    auto sent = server.script().lastRequest(kPost);
    ASSERT_TRUE(sent);
    // The star at index 3 means grade 4, sent as text. The comic's id goes out as communityvalue,
    // and its name becomes the topic's title.
    EXPECT_EQ(sent->body["gradescore"], "4");
    EXPECT_EQ(sent->body["communityvalue"], std::to_string(SampleCatalogue::kFirstComicId));
    EXPECT_EQ(sent->body["discusstype"], "1");
    const Value topic = newestOfCircle();
    EXPECT_EQ(topic["title"], "我的书评");
    EXPECT_EQ(topic["content"], "好看" + kEmoji);
    ASSERT_EQ(topic["picurls"].size(), 2u);
    // The widths 120 and 90 identify the two pictures, so this also checks that they keep the
    // order of picking.
    EXPECT_EQ(topic["picurls"][0]["width"], 120);
    EXPECT_EQ(topic["picurls"][1]["width"], 90);
}

TEST_F(PostBookCommentTest, ValidationLoginAndFailureKeepTheForm) {
    // The empty comic name matters: the name serves as the title, so only with it empty is there
    // nothing at all to send.
    openComposer("");
    publish();
    EXPECT_EQ(toast(), "发布内容不能都为空！");
    EXPECT_EQ(server.script().requestCount(kPost), 0);

    GlobalUserInfo::sharedInstance().setIsLogin(false);
    composer->commentContent.lock()->setText("正文");
    // The form now has content, so it gets past the empty check and reaches the login check.
    publish();
    advance(0.5);
    ASSERT_TRUE(top<PlaceholderScreen>());
    EXPECT_EQ(top<PlaceholderScreen>()->kind(), ScreenKind::Login);
    nav->popViewControllerAnimated(false);
    EXPECT_EQ(composer->commentContent.lock()->text(), "正文");

    GlobalUserInfo::sharedInstance().setIsLogin(true);
    composer->request->communityId.reset();  // refused without a community
    publish();
    ASSERT_TRUE(runUntil([&] { return toast() == "发帖失败"; }, 10));
    EXPECT_FALSE(composer->publishButton()->isHidden());
    EXPECT_TRUE(composer->commentContent.lock()->isUserInteractionEnabled());
    // The grade is part of the form as well and stays at its starting value of 3 after the
    // refusal.
    EXPECT_EQ(composer->gradeScore, 3);
    EXPECT_EQ(nav->topViewController(), composer);
}

}  // namespace
}  // namespace posttest
