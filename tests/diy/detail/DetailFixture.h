#pragma once
// The picture post page against the stand-in server: a board post fetched as the boards fetch it,
// the page opened through the picture post router as the boards open it, what the page shows in
// its head-up messages, and the notifications it posts.
#include <memory>
#include <string>
#include <vector>

#include "community/detail/ReplyView.h"
#include "core/net/CommunityNotifications.h"
#include "core/net/NetworkService.h"
#include "diy/detail/WallPaperDIYDetailScreens.h"
#include "diy/detail/WallPaperDIYDetailVC.h"
#include "diy/detail/WallPaperDIYHeaderView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextView.h"
#include "tests/community/PostFixture.h"

namespace detailtest {

using platform::Value;
namespace ui = platform::ui;
using Posts = std::optional<NetworkService::ModelList<CommunityItem>>;

inline constexpr const char* kReplyList = "/comic/getreplylist";
inline constexpr const char* kPostInfo = "/comic/getdiscussinfo_v2";
inline constexpr const char* kPraiseList = "/comic/praiseinfolist";
inline constexpr const char* kPraise = "/comic/praiseadd";
inline constexpr const char* kAddReply = "/comic_v2/addreply";
inline constexpr const char* kManage = "/comic_v2/discussmanage";
inline constexpr const char* kFeedback = "/comic/addfeedback";
inline const Value kFailure = Value{{"code", 500}, {"code_msg", "x"}};

class DetailFixture : public posttest::PostFixture {
protected:
    void SetUp() override {
        PostFixture::SetUp();
        ui::Keyboard::shared().resetForTesting();
        registerWallPaperDIYDetailScreens();
        for (const char* name : {community::kItemLikedOrUnlikedNotification, community::kItemReplyNotification,
                                 community::kNotificationCircleAddGood, community::kNotificationCircleSendTop,
                                 community::kNotificationCircleDelete})
            observers.push_back(platform::NotificationCenter::defaultCenter().addObserver(
                name, [this](const platform::Notification& n) {
                    posted.push_back({n.name, n.userInfo ? *n.userInfo : Value()});
                }));
    }
    void TearDown() override {
        observers.clear();
        PostFixture::TearDown();
    }

    void signInAs(long long userid) {
        signIn(userid, "token-" + std::to_string(userid));
        openSealedChannel();
    }
    long long chief() const { return state->catalogue().chiefModeratorId(); }

    // The first post of a board page (category 0 and 1 wallpapers, 2 and 3 DIY) that passes `keep`.
    std::shared_ptr<CommunityItem> boardPost(int category,
                                             const std::function<bool(const CommunityItem&)>& keep = [](const auto&) { return true; }) {
        std::shared_ptr<CommunityItem> found;
        bool done = false;
        NetworkService::getWallPaperOrComicDIYRecordsWithCategory(category, 1, [&](const Posts& posts, const auto&) {
            if (posts)
                for (const auto& p : *posts)
                    if (!found && p && keep(*p)) found = p;
            done = true;
        });
        runUntil([&] { return done; }, 10);
        return found;
    }

    // The page for the post, through the router as the boards open it, pushed and settled.
    std::shared_ptr<WallPaperDIYDetailVC> open(const std::shared_ptr<CommunityItem>& post, bool wallpaper = true) {
        auto page = std::dynamic_pointer_cast<WallPaperDIYDetailVC>(PostPictureRouter::picturePostPage(post, wallpaper));
        EXPECT_TRUE(page);
        if (!page) return nullptr;
        push(page);
        return page;
    }
    void push(const std::shared_ptr<WallPaperDIYDetailVC>& page) {
        nav->pushViewController(page, false);
        settle(0.3);
    }
    // Waits until the first reply page has answered (the replies or the empty-replies block show).
    static bool repliesArrived(WallPaperDIYDetailVC& page) {
        return runUntil([&] { return !page.replyInfoData().empty() || page.hearderView()->safaBgContainer->isHidden() == false; }, 10);
    }
    static bool pictureArrived(WallPaperDIYDetailVC& page) {
        return runUntil([&] { return !page.hearderView()->bigPicture->image().isNull(); }, 10);
    }

    static std::string hud(WallPaperDIYDetailVC& page) {
        auto h = ProgressHUD::HUDForView(*page.view());
        if (!h || !h->isShowing()) return {};
        return h->detailsLabelText().empty() ? h->labelText() : h->detailsLabelText();
    }
    static bool shows(WallPaperDIYDetailVC& page, const std::string& text) {
        return runUntil([&] { return hud(page) == text; }, 10);
    }
    bool windowShows(const std::string& text) {
        return runUntil([&] { return message() == text; }, 10);
    }
    int count(const std::string& path) { return server.script().requestCount(path); }

    static Value likers(int n) {
        Value list = Value::array();
        for (int i = 0; i < n; ++i)
            list.push_back(Value{{"id", 900 + i}, {"profileimageurl", ""}, {"screenname", "liker " + std::to_string(i)}});
        return list;
    }
    static Value reply(long long id, long long position, int toptype = 0) {
        return Value{{"id", id},         {"userid", 5000 + id},   {"screenname", "r" + std::to_string(id)},
                     {"content", "回复"}, {"position", position}, {"toptype", toptype},
                     {"createtime", "2016-01-01 10:00:00"}};
    }

    void send(WallPaperDIYDetailVC& page, const std::string& text) {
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
    std::vector<std::string> postedNames() const {
        std::vector<std::string> names;
        for (const auto& p : posted) names.push_back(p.name);
        return names;
    }

    struct Posted {
        std::string name;
        Value info;
    };
    std::vector<Posted> posted;
    std::vector<std::unique_ptr<platform::NotificationCenter::Token>> observers;
};

}  // namespace detailtest
