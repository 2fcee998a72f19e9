#pragma once
// The requests of the circle topic lists (the circle screen and a comic's circle tab): a list page
// ("getdiscusslist_v2" with the caller's parameters) and a praise or its withdrawal ("praiseadd"),
// and the rule by which both lists find a topic named by a community notification. Tests put
// recorders in place of the requests. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/net/CommunityItem.h"
#include "platform/foundation/Value.h"

class CircleTopicRequests {
public:
    using Topics = std::vector<std::shared_ptr<CommunityItem>>;
    using ListAnswer = std::function<void(const std::optional<Topics>&, const std::optional<std::string>&)>;
    using PraiseAnswer = std::function<void(const platform::Value&, const std::optional<std::string>&)>;
    struct Hooks {
        std::function<void(const platform::Value& params, ListAnswer answer)> list;
        std::function<void(bool praise, const std::string& discussId, PraiseAnswer answer)> praise;
    };

    CircleTopicRequests() = delete;

    // Empty members send through NetworkService.
    static void setHooksForTesting(Hooks hooks);
    static void list(const platform::Value& params, ListAnswer answer);
    static void praise(bool praise, const std::string& discussId, PraiseAnswer answer);

    // Praises (or withdraws the praise of) a topic whose flag the tap already set to `praise`. A
    // refusal puts the flag back to `before`; an acceptance sets the flag and moves the count by
    // one. `done` then gets the refusal's text, or none.
    static void praiseTopic(const std::shared_ptr<CommunityItem>& topic, bool praise, bool before,
                            std::function<void(const std::optional<std::string>& error)> done);

    // The first topic whose decimal id is the notification's "itemId", or none.
    static std::shared_ptr<CommunityItem> firstMatch(const Topics& topics, const platform::Value& userInfo);
    // "Notification_Circle_Discuss_Prise" on the first match: its flag takes "isLiked" and its count
    // moves by one. The changed topic, or none.
    static std::shared_ptr<CommunityItem> applyPraiseNotification(const Topics& topics, const platform::Value& userInfo);
};
