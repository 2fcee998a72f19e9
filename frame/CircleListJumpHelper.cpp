/*
 * Turns a comic id or a community record into a screen made by the registry and pushes it on the
 * stack of the screen passed in. Both routes check their input and the stack first, so a screen is
 * built only when there is a stack to push it on.
 */
#include "frame/CircleListJumpHelper.h"

#include "core/net/CircleReplyItem.h"
#include "core/net/CommunityItem.h"
#include "frame/ScreenRegistry.h"
#include "platform/ui/NavigationController.h"

void CircleListJumpHelper::circleListJumpWithBigBookId(long long bigBookId,
                                                       const std::shared_ptr<platform::ui::ViewController>& andHomeVC) {
    if (!andHomeVC) return;
    auto nav = andHomeVC->navigationController();
    if (!nav) return;
    nav->pushViewController(ScreenRegistry::makeScreen(ScreenKind::ComicCircle, platform::Value{{"bigBookId", bigBookId}}),
                            true);
}

void CircleListJumpHelper::circleUserImageJumpWithItem(const std::shared_ptr<CommunityItem>& item,
                                                       const std::shared_ptr<CircleReplyItem>& andReplyItem,
                                                       const std::shared_ptr<platform::ui::ViewController>& andCurrentVC) {
    if (!andCurrentVC || (!item && !andReplyItem)) return;
    // The topic wins when both records are given: a topic by user 7 with a reply by user 9 opens
    // user 7's page.
    const long long user = item ? item->userid : andReplyItem->userid;
    if (user <= 0) return;
    auto nav = andCurrentVC->navigationController();
    if (!nav) return;
    // Both keys are present in either case; a missing record goes along as a null value.
    platform::Value params{{"item", item ? item->toJson() : platform::Value()},
                           {"replyItem", andReplyItem ? andReplyItem->toDict() : platform::Value()}};
    nav->pushViewController(ScreenRegistry::makeScreen(ScreenKind::PersonHomePage, params), true);
}
