#pragma once
// The community's own server calls. For now it holds the one the catalogue needs: joining or
// leaving a comic's circle when the comic is collected or taken off the shelf.
#include <string>

#include "core/net/NetCall.h"

class CommunityNetworkHelper {
public:
    CommunityNetworkHelper() = delete;

    // Joins (`collectOrCancel` true) or leaves the circle ("communitysectioncollect", POST, plain):
    // "userid" the signed-in user's id, "communitysectionid" the given id, "type" "0" join or "1"
    // leave. The completion (may be empty) gets the reply's info and error text as the API client
    // delivers them.
    static void collectOrCancelCircleWithId(const std::string& circleId, bool collectOrCancel,
                                            NetCompleteBlock completeBlock);
};
