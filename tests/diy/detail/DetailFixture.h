#pragma once
// The picture post page against the stand-in server: a board post fetched as the boards fetch it,
// the page opened through the picture post router as the boards open it, the notifications it posts,
// and scripted likers and replies.
#include <memory>
#include <string>
#include <vector>

#include "core/net/CommunityNotifications.h"
#include "core/net/NetworkService.h"
#include "diy/detail/WallPaperDIYDetailScreens.h"
#include "diy/detail/WallPaperDIYDetailVC.h"
#include "diy/detail/WallPaperDIYHeaderView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "tests/community/DiscussPageFixture.h"

namespace detailtest {

using platform::Value;
namespace ui = platform::ui;
using Posts = std::optional<NetworkService::ModelList<CommunityItem>>;

inline constexpr const char* kPostInfo = "/comic/getdiscussinfo_v2";
using namespace posttest;

class DetailFixture : public posttest::DiscussPageFixture {
protected:
    void SetUp() override {
        DiscussPageFixture::SetUp();
        registerWallPaperDIYDetailScreens();
        recordNotifications({community::kItemLikedOrUnlikedNotification, community::kItemReplyNotification,
                             community::kNotificationCircleAddGood, community::kNotificationCircleSendTop,
                             community::kNotificationCircleDelete});
    }

    // The first post of a board page (category 0 and 1 wallpapers, 2 and 3 DIY) that passes `keep`.
    std::shared_ptr<CommunityItem> boardPost(int category,
                                             const std::function<bool(const CommunityItem&)>& keep = [](const auto&) { return true; }) {
        // Shared with the callback, which may come after the wait ran out and this frame ended.
        struct Answer {
            std::shared_ptr<CommunityItem> found;
            bool done = false;
        };
        auto answer = std::make_shared<Answer>();
        NetworkService::getWallPaperOrComicDIYRecordsWithCategory(category, 1, [answer, keep](const Posts& posts, const auto&) {
            if (posts)
                for (const auto& p : *posts)
                    if (!answer->found && p && keep(*p)) answer->found = p;
            answer->done = true;
        });
        runUntil([&] { return answer->done; }, 10);
        return answer->found;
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

    bool windowShows(const std::string& text) {
        return runUntil([&] { return message() == text; }, 10);
    }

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

};

}  // namespace detailtest
