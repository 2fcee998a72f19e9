// The picture post upload page: what it sends, where a post returns and whom it tells, what a
// failure leaves, and the login check, against the stand-in's upload service and "adddiscuss_v2".
#include "diy/post/UploadTopicVC.h"

#include "community/post/PostHome.h"
#include "diy/post/DiyPostScreens.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextView.h"
#include "tests/community/PostFixture.h"

namespace posttest {
namespace {

// A home screen that wants to hear of a successful picture post, as the boards do.
class BoardScreen : public ui::ViewController, public PictureUploadHome {
public:
    void uploadTopicSuccess() override { ++successes; }
    int successes = 0;
};

class UploadTopicVCTest : public PostFixture {
protected:
    void SetUp() override {
        PostFixture::SetUp();
        registerDiyPostScreens();
    }

    // The page as the chooser opens it: through the router, over `homeScreen` and one screen more
    // (a crop step, say), which a post removes as well.
    std::shared_ptr<UploadTopicVC> openPage(const std::shared_ptr<ui::ViewController>& homeScreen,
                                            std::optional<std::string> community = "3") {
        if (homeScreen != home) nav->pushViewController(homeScreen, false);
        nav->pushViewController(std::make_shared<ui::ViewController>(), false);
        request = std::make_shared<PostNewTopicRequest>();
        request->communityId = std::move(community);
        request->discusstype = "2";
        request->homeVC = homeScreen;
        page = std::dynamic_pointer_cast<UploadTopicVC>(PostPictureRouter::uploadPage(
            request, platform::ImageCodec::decode(jpeg(160, 120)).image, [this] { ++finished; }));
        EXPECT_TRUE(page);
        nav->pushViewController(page, true);
        advance(0.5);
        window->layoutIfNeeded();
        return page;
    }
    void type(const std::string& text) { page->textView.lock()->setText(text); }
    void publish() { page->finishButton->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside); }
    int posts() { return server.script().requestCount(kPost); }
    Value postedBody() {
        auto r = server.script().lastRequest(kPost);
        return r ? r->body : Value();
    }
    // The head-up message in the page's view, or empty.
    std::string pageMessage() const {
        auto hud = ProgressHUD::HUDForView(*page->view());
        if (!hud || !hud->isShowing()) return {};
        return hud->detailsLabelText().empty() ? hud->labelText() : hud->detailsLabelText();
    }
    bool editing() const {
        return !page->finishButton->isHidden() && !page->activityView->isAnimating() &&
               page->containerView.lock()->isUserInteractionEnabled();
    }

    std::shared_ptr<PostNewTopicRequest> request;
    std::shared_ptr<UploadTopicVC> page;
    int finished = 0;
};

TEST_F(UploadTopicVCTest, ThePageShowsThePictureUnderAnEmptyTextWithTheKeyboardUp) {
    openPage(home);
    EXPECT_EQ(page->navTitle(), "图片描述");
    auto text = page->textView.lock();
    EXPECT_TRUE(text->isFirstResponder());
    EXPECT_TRUE(text->showsPlaceholder());
    EXPECT_EQ(text->placeholder(), "写下想说的话");
    auto picture = page->imageView.lock();
    EXPECT_EQ(picture->image().pixelWidth(), 160);
    EXPECT_EQ(picture->contentMode(), ui::ContentMode::ScaleAspectFill);
    // The container runs from 64 points down to the top of the keyboard.
    auto container = page->containerView.lock();
    EXPECT_EQ(container->frame().y(), 64);
    EXPECT_EQ(container->frame().maxY(), 667 - ui::Keyboard::shared().height());
    EXPECT_TRUE(editing());
}

TEST_F(UploadTopicVCTest, APostFromABoardReturnsToItAndTellsIt) {
    auto board = std::make_shared<BoardScreen>();
    openPage(board);
    type("<b>壁纸</b> " + kEmoji);
    publish();
    EXPECT_TRUE(page->finishButton->isHidden());
    EXPECT_TRUE(page->activityView->isAnimating());
    EXPECT_FALSE(page->containerView.lock()->isUserInteractionEnabled());
    ASSERT_TRUE(runUntil([&] { return nav->topViewController() == board; }, 10));
    EXPECT_EQ(board->successes, 1);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(nav->viewControllers().size(), 2u);  // the screen between went too
    const Value body = postedBody();
    EXPECT_EQ(body["content"], "<b>壁纸</b> " + kEmoji);
    EXPECT_EQ(body["communityid"], "3");
    EXPECT_EQ(body["discusstype"], "2");
    ASSERT_EQ(request->images.size(), 1u);
    EXPECT_EQ(platform::ImageCodec::decode(request->images[0]).image.pixelWidth(), 160);
}

TEST_F(UploadTopicVCTest, APostFromACircleListOnlyReturnsToIt) {
    openPage(home, "2");
    type("");
    publish();
    ASSERT_TRUE(runUntil([&] { return nav->topViewController() == home; }, 10));
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(message(), "");
    EXPECT_EQ(postedBody().value("content", std::string("<absent>")), "");
}

TEST_F(UploadTopicVCTest, AHomeScreenNoLongerOnTheStackIsNotToldOrReturnedTo) {
    auto board = std::make_shared<BoardScreen>();
    openPage(board);
    auto stack = nav->viewControllers();
    stack.erase(stack.begin() + 1);  // the board leaves the stack while the page stays
    nav->setViewControllers(stack, false);
    publish();
    ASSERT_TRUE(runUntil([&] { return nav->topViewController() != page; }, 10));
    EXPECT_EQ(board->successes, 0);
    EXPECT_EQ(nav->viewControllers().size(), 2u);  // back to the screen under the page
}

TEST_F(UploadTopicVCTest, AFailedPostKeepsTheTextForAnotherTry) {
    struct Case {
        const char* name;
        std::optional<std::string> community;
        std::optional<apiserver::ServerReply> reply;
    };
    const std::vector<Case> cases = {
        {"refused without a community", std::nullopt, std::nullopt},
        {"the server's own failure", "3", apiserver::ServerReply::json(Value{{"code", 500}, {"code_msg", "服务器繁忙"}, {"info", nullptr}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto board = std::make_shared<BoardScreen>();
        openPage(board, c.community);
        if (c.reply) server.script().enqueueReply(kPost, *c.reply);
        type("保留的文字");
        publish();
        ASSERT_TRUE(runUntil([&] { return pageMessage() == "上传失败，请稍后再试"; }, 10));
        EXPECT_EQ(nav->topViewController(), page);
        EXPECT_TRUE(editing());
        EXPECT_FALSE(page->textView.lock()->isFirstResponder());
        EXPECT_EQ(page->textView.lock()->text(), "保留的文字");
        EXPECT_EQ(board->successes, 0);
        EXPECT_EQ(finished, 0);
        // The same text goes out on the next tap.
        request->communityId = "3";
        publish();
        ASSERT_TRUE(runUntil([&] { return nav->topViewController() == board; }, 10));
        EXPECT_EQ(postedBody()["content"], "保留的文字");
        EXPECT_EQ(board->successes, 1);
        finished = 0;
        advance(2);
        nav->popToRootViewControllerAnimated(false);
    }
}

TEST_F(UploadTopicVCTest, ACompletionWithNeitherResultNorErrorIsASuccessfulPost) {
    // A 200 whose sealed info is empty: the post is on the server, so the page leaves as after any
    // post.
    auto board = std::make_shared<BoardScreen>();
    openPage(board);
    server.script().enqueueReply(kPost, apiserver::ServerReply::json(Value{{"code", 200}, {"info", ""}}));
    type("只发一次");
    publish();
    ASSERT_TRUE(runUntil([&] { return nav->topViewController() == board; }, 10));
    EXPECT_EQ(board->successes, 1);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(posts(), 1);
    EXPECT_NE(pageMessage(), "上传失败，请稍后再试");
}

TEST_F(UploadTopicVCTest, SignedOutPublishingOpensTheLoginAndSendsNothing) {
    GlobalUserInfo::sharedInstance().setIsLogin(false);
    openPage(home);
    type("文字");
    auto sent = sentFromNow({kPost});
    publish();
    advance(0.5);
    auto login = top<PlaceholderScreen>();
    ASSERT_TRUE(login);
    EXPECT_EQ(login->kind(), ScreenKind::Login);
    EXPECT_EQ(sent.settledCount(0.2), 0);
    EXPECT_EQ(posts(), 0);
    nav->popViewControllerAnimated(false);
    EXPECT_EQ(nav->topViewController(), page);
    EXPECT_EQ(page->textView.lock()->text(), "文字");
    EXPECT_TRUE(editing());
}

}  // namespace
}  // namespace posttest
