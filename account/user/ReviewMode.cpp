/*
 * Compares the online parameter with the application's version afresh on each call, keeping no
 * result.
 */
#include "account/user/ReviewMode.h"

#include "core/util/ConfigDefine.h"
#include "platform/sdk/AnalyticsSDK.h"

bool isReviewMode() {
    auto review = platform::AnalyticsSDK::getConfigParams("appstore_review_version");
    return review && *review == ConfigDefine::appVersionName();
}
