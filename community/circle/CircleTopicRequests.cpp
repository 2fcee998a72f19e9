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
    const bool isLiked = liked != userInfo.end() &&
                         (liked->is_boolean() ? liked->get<bool>() : intValue(userInfo, community::kIsLikedKey) != 0);
    topic->ispraised = isLiked;
    topic->praisenum += isLiked ? 1 : -1;
    return topic;
}
