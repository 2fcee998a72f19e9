#include "catalogue/CommunityNetworkHelper.h"

#include "core/net/NetHTTPServer.h"
#include "core/store/GlobalUserInfo.h"

void CommunityNetworkHelper::collectOrCancelCircleWithId(const std::string& circleId, bool collectOrCancel,
                                                         NetCompleteBlock completeBlock) {
    platform::Value params = platform::Value::object();
    params["userid"] = GlobalUserInfo::sharedInstance().uid();
    params["communitysectionid"] = circleId;
    params["type"] = collectOrCancel ? "0" : "1";
    NetHTTPServer::requestWithURLString("communitysectioncollect", std::move(params), "POST",
                                        NetHTTPServer::kEncryptOptionPlain, std::move(completeBlock));
}
