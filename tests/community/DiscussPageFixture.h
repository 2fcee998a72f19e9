#pragma once
// The post pages (a topic's page, a picture post's page) against the stand-in server: signing in as
// a reader or the chief moderator, the server's side of a post, the notifications a page posts, the
// head-up message in a page's view, typing and sending a reply, and buttons of a given action tag.
#include <memory>
#include <string>
#include <vector>

#include "community/circle/ReplyView.h"
#include "community/detail/VDiscussAdministrationV.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextView.h"
#include "tests/community/PostFixture.h"
#include "tests/support/Replies.h"

namespace posttest {

inline constexpr const char* kReplyList = "/comic/getreplylist";
inline constexpr const char* kPraiseList = "/comic/praiseinfolist";
inline constexpr const char* kPraise = "/comic/praiseadd";
inline constexpr const char* kAddReply = "/comic_v2/addreply";
inline constexpr const char* kManage = "/comic_v2/discussmanage";
inline constexpr const char* kFeedback = "/comic/addfeedback";
inline const Value kFailure = Value{{"code", 500}, {"code_msg", "x"}};
// Every call a post's page (a topic's or a picture post's) makes. The avatars and pictures it draws
// are fetched whenever a loaded machine gets to them, and the log uploads are the process's: neither
// is the page's call.
inline const std::vector<std::string> kPostPageCalls = {"/comic/getdiscussinfo_v2", kReplyList, kPraiseList, kPraise,
                                                        kAddReply, kManage, kFeedback, "/comic/getrolefunction"};

class DiscussPageFixture : public PostFixture {
protected:
    void SetUp() override {
        PostFixture::SetUp();
        ui::Keyboard::shared().resetForTesting();
    }
    void TearDown() override {
        observers.clear();
        PostFixture::TearDown();
    }

    // Keeps every notification of these names, with its user info, in `posted`.
    void recordNotifications(std::initializer_list<const char*> names) {
        for (const char* name : names)
            observers.push_back(platform::NotificationCenter::defaultCenter().addObserver(
                name, [this](const platform::Notification& n) {
                    posted.push_back({n.name, n.userInfo ? *n.userInfo : Value()});
                }));
    }
    std::vector<std::string> postedNames() const {
        std::vector<std::string> names;
        for (const auto& p : posted) names.push_back(p.name);
        return names;
    }

    void signInAs(long long userid) {
        signIn(userid, "token-" + std::to_string(userid));
        openSealedChannel();
    }
    long long chief() const { return state->catalogue().chiefModeratorId(); }

    Value serverTopic(long long id) { return state->topic(id, 0).value_or(Value()); }
    std::size_t serverReplies(long long id) {
        auto list = state->replies(id, 1, 100);
        return list ? list->size() : 0;
    }
    int count(const std::string& path) { return server.script().requestCount(path); }
    // What the page under test sends from now on: the requests of its calls that arrive.
    using PostFixture::sentFromNow;
    testsupport::ScreenRequests sentFromNow() { return sentFromNow(kPostPageCalls); }

    // The head-up message in the page's view, or empty.
    template <class Page>
    static std::string hud(Page& page) {
        auto h = ProgressHUD::HUDForView(*page.view());
        if (!h || !h->isShowing()) return {};
        return h->detailsLabelText().empty() ? h->labelText() : h->detailsLabelText();
    }
    // Waits until the page shows the message.
    template <class Page>
    static bool shows(Page& page, const std::string& text) {
        return runUntil([&] { return hud(page) == text; }, 10);
    }

    // Types the text into the page's reply input and taps send.
    template <class Page>
    static void send(Page& page, const std::string& text) {
        auto input = page.replyView();
        input->textView()->setText(text);
        input->sendButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    }

    static std::shared_ptr<ui::Button> button(long tag, bool selected = false) {
        auto b = ui::make<ui::Button>(ui::Rect{0, 0, 40, 30});
        b->setTag(tag);
        b->setSelected(selected);
        return b;
    }

    // An open panel of a reader without rights: report alone.
    static void expectReportOnly(VDiscussAdministrationV& panel) {
        EXPECT_FALSE(panel.isHidden());
        EXPECT_TRUE(panel.addCcreamBtn()->isHidden());
        EXPECT_TRUE(panel.topBtn()->isHidden());
        EXPECT_TRUE(panel.deleteBtn()->isHidden());
    }

    // The window point at the centre of the view.
    platform::Point centreOf(const ui::View& view) const {
        const auto r = view.convertRectToView(view.bounds(), window.get());
        return {r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2};
    }

    // Real taps on a post page's moderation panel, opened by `opener`: a tap on one of its buttons
    // (a report the server refuses) is the button's, not the veil's, and leaves it open; a tap on the
    // veil under the buttons closes it and deselects `opener`, which opens it again with one tap.
    void expectBackgroundTapClosesPanel(ui::Button& opener, VDiscussAdministrationV& panel) {
        window->tap(centreOf(opener));
        ASSERT_FALSE(panel.isHidden());
        ASSERT_TRUE(opener.isSelected());

        const int before = count(kFeedback);
        server.script().enqueueReply(kFeedback, apiserver::ServerReply::json(kFailure));
        window->tap(centreOf(*panel.reportBtn()));
        runUntil([&] { return count(kFeedback) > before; }, 10);
        EXPECT_TRUE(testsupport::settleReplies(0.3)) << "the report was never answered";
        EXPECT_FALSE(panel.isHidden());
        EXPECT_TRUE(opener.isSelected());
        EXPECT_EQ(count(kFeedback), before + 1);
        advance(2);  // the failure's message goes

        const auto area = panel.userAdminView()->convertRectToView(panel.userAdminView()->bounds(), window.get());
        window->tap({area.size.width / 2, area.origin.y + area.size.height + 100});
        EXPECT_TRUE(panel.isHidden());
        EXPECT_FALSE(opener.isSelected());
        window->tap(centreOf(opener));
        EXPECT_FALSE(panel.isHidden());
        EXPECT_TRUE(opener.isSelected());
    }

    struct Posted {
        std::string name;
        Value info;
    };
    std::vector<Posted> posted;
    std::vector<std::unique_ptr<platform::NotificationCenter::Token>> observers;
};

}  // namespace posttest
