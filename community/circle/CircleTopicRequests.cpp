/*
 * Sends list and praise requests either to a test hook or to `NetworkService`, and keeps a topic's
 * flag and count in step with the outcome. Topics are changed through shared pointers, so lists
 * holding the same topic see the change without being rebuilt.
 */
#include "community/circle/CircleTopicRequests.h"

#include <nlohmann/json.hpp>

#include "core/net/CommunityNotifications.h"
#include "core/net/NetworkService.h"
#include "core/util/ValuePath.h"

namespace {
CircleTopicRequests::Hooks& hooks() {
    static CircleTopicRequests::Hooks slot;
    return slot;
}
}  // namespace

// Each hook is checked on its own, so a test can replace one request and leave the other; passing
// empty hooks restores both.
void CircleTopicRequests::setHooksForTesting(Hooks testHooks) { hooks() = std::move(testHooks); }

void CircleTopicRequests::list(const platform::Value& params, ListAnswer answer) {
    if (hooks().list) return hooks().list(params, std::move(answer));
    NetworkService::getDiscusslistWithParams(
        params, [answer = std::move(answer)](const std::optional<NetworkService::ModelList<CommunityItem>>& topics,
                                             const NetworkService::ErrorText& error) { answer(topics, error); });
}

void CircleTopicRequests::praise(bool praise, const std::string& discussId, PraiseAnswer answer) {
    if (hooks().praise) return hooks().praise(praise, discussId, std::move(answer));
    NetworkService::discussLikeOrUnlike(praise, discussId, std::move(answer));
}

// The callback holds the topic, which therefore outlives a list reloaded before the answer. With a
// count of 4, an accepted praise gives 5 and a refusal leaves 4. A null topic returns at once,
// without calling `done`.
void CircleTopicRequests::praiseTopic(const std::shared_ptr<CommunityItem>& topic, bool praise, bool before,
                                      std::function<void(const std::optional<std::string>& error)> done) {
    if (!topic) return;
    // The class name is needed here, because the parameter `praise` hides the function.
    CircleTopicRequests::praise(praise, std::to_string(topic->identifer),
                                [topic, praise, before, done = std::move(done)](const platform::Value&,
                                                                                const std::optional<std::string>& error) {
        if (error) {
            topic->ispraised = before;
        } else {
            topic->ispraised = praise;
            topic->praisenum += praise ? 1 : -1;
        }
        if (done) done(error);
    });
}

// Ids are compared as text: "15" matches topic 15, but "015" does not. Null topics are passed
// over.
std::shared_ptr<CommunityItem> CircleTopicRequests::firstMatch(const Topics& topics, const platform::Value& userInfo) {
    const auto itemId = strValue(userInfo, community::kItemIdKey);
    if (!itemId) return nullptr;
    for (const auto& topic : topics)
        if (topic && std::to_string(topic->identifer) == *itemId) return topic;
    return nullptr;
}

std::shared_ptr<CommunityItem> CircleTopicRequests::applyPraiseNotification(const Topics& topics, const platform::Value& userInfo) {
    auto topic = firstMatch(topics, userInfo);
    if (!topic) return nullptr;
    const auto liked = userInfo.find(community::kIsLikedKey);
    // The flag may arrive as a boolean or as a number, where any value but 0 means liked.
    const bool isLiked = liked != userInfo.end() &&
                         (liked->is_boolean() ? liked->get<bool>() : intValue(userInfo, community::kIsLikedKey) != 0);
    topic->ispraised = isLiked;
    topic->praisenum += isLiked ? 1 : -1;
    return topic;
}
