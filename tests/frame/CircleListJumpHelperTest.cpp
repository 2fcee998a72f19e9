// The route to a user's home page from an author's or replier's avatar.
#include "frame/CircleListJumpHelper.h"

#include "core/net/CircleReplyItem.h"
#include "core/net/CommunityItem.h"
#include "frame/PlaceholderScreen.h"
#include "tests/frame/FrameTestFixture.h"

namespace {

using frametest::FrameTest;
using platform::Value;

class CircleUserRouteTest : public FrameTest {
protected:
    // The home page pushed on `nav`, or null.
    std::shared_ptr<PlaceholderScreen> pushedPage(std::size_t depthBefore) {
        // Lets the push finish first. The stack must then be exactly one deeper, so both no push
        // and a double push give null.
        advance(0.5);
        if (nav->viewControllers().size() != depthBefore + 1) return nullptr;
        auto page = std::dynamic_pointer_cast<PlaceholderScreen>(nav->topViewController());
        // A wrong kind is recorded as a failure, but the page is still returned and the test goes
        // on.
        if (page) EXPECT_EQ(page->kind(), ScreenKind::PersonHomePage);
        return page;
    }
};

TEST_F(CircleUserRouteTest, ATopicDecidesWhoseHomePageOpensAndTravelsWithTheReply) {
    auto home = homeInNavigation();
    // Both user ids are above 2147483647, so an id squeezed into 32 signed bits on the way would
    // no longer match. The reply gives its ids as text, the topic as numbers.
    auto topic = CommunityItem::initWithJsonExcludeKeyWord(Value{{"id", 41}, {"userid", 3000000005LL}, {"title", "帖"}});
    auto reply = CircleReplyItem::initWithDict(Value{{"id", "77"}, {"userid", "3000000009"}, {"content", "回"}});

    CircleListJumpHelper::circleUserImageJumpWithItem(topic, reply, home);
    auto page = pushedPage(1);
    ASSERT_TRUE(page);
    const Value& params = page->params();
    // The page receives JSON values rather than the objects, so they are parsed back before the
    // fields are compared.
    auto carried = CommunityItem::initWithJsonExcludeKeyWord(params["item"]);
    EXPECT_EQ(carried->identifer, 41);
    EXPECT_EQ(carried->userid, 3000000005LL);
    EXPECT_EQ(carried->title, "帖");
    auto carriedReply = CircleReplyItem::initWithDict(params["replyItem"]);
    EXPECT_EQ(carriedReply->identifer, 77);
    EXPECT_EQ(carriedReply->userid, 3000000009LL);

    // A reply alone: the page has no topic.
    CircleListJumpHelper::circleUserImageJumpWithItem(nullptr, reply, page);
    auto second = pushedPage(2);
    ASSERT_TRUE(second);
    // The item key must read as null here; a topic left from the first jump would show the wrong
    // author's page.
    EXPECT_TRUE(second->params()["item"].is_null());
    EXPECT_EQ(CircleReplyItem::initWithDict(second->params()["replyItem"])->userid, 3000000009LL);
}

TEST_F(CircleUserRouteTest, NoUserNoScreenOrNoNavigationOpensNothing) {
    auto home = homeInNavigation();
    // "12'3" is not a whole number, so this reply names no user to open.
    auto unnamed = CircleReplyItem::initWithDict(Value{{"id", "12'3"}, {"userid", "12'3"}});
    auto topicWithoutUser = CommunityItem::initWithJsonExcludeKeyWord(Value{{"id", 5}});
    auto reply = CircleReplyItem::initWithDict(Value{{"userid", 9}});
    CircleListJumpHelper::circleUserImageJumpWithItem(nullptr, unnamed, home);
    // The topic decides even when it has no user: the reply's user 9 is not used in its place.
    CircleListJumpHelper::circleUserImageJumpWithItem(topicWithoutUser, reply, home);
    CircleListJumpHelper::circleUserImageJumpWithItem(nullptr, nullptr, home);
    CircleListJumpHelper::circleUserImageJumpWithItem(nullptr, reply, nullptr);
    // This controller stands in no navigation stack, so there is nothing to push on.
    CircleListJumpHelper::circleUserImageJumpWithItem(nullptr, reply, std::make_shared<platform::ui::ViewController>());
    advance(0.5);
    // One check serves the five calls above, since a push by any of them would make the stack
    // deeper than 1.
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

}  // namespace
