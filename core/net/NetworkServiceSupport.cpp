/*
 * Holds the steps shared by typed server calls: common parameters on the way out, reply shapes on
 * the way back. A caller fills a Value, adds the user or channel, and gives it to `send`, which
 * forwards it to NetHTTPServer. The block functions wrap the caller's completion; two of them
 * replace a reply of the wrong kind with an empty Value, and all pass the error text through
 * unchanged.
 */
#include "core/net/NetworkServiceSupport.h"

#include "core/net/NetHTTPServer.h"
#include "core/store/GlobalUserInfo.h"
#include "core/util/ValuePath.h"
#include "platform/foundation/Bundle.h"

namespace networkservice {

using platform::Value;

std::string signedInUserId() { return GlobalUserInfo::sharedInstance().uid(); }

std::optional<std::string> channelId() { return strValue(platform::Bundle::infoDictionary(), "ChannelId"); }

void putChannelId(Value& params) {
    if (auto channel = channelId()) params["channelid"] = *channel;
}

std::string decimal(long long value) { return std::to_string(value); }

void send(const std::string& action, Value params, const std::string& httpMethod, int encryptOption,
          NetCompleteBlock completeBlock) {
    NetHTTPServer::requestWithURLString(action, std::move(params), httpMethod, encryptOption, std::move(completeBlock));
}

// A wrong kind and an empty container end alike: `[]` and `{}` both give `Value()`.
Value arrayOrNothing(const Value& info) { return info.is_array() && !info.empty() ? info : Value(); }

Value dictionaryOrNothing(const Value& info) { return info.is_object() && !info.empty() ? info : Value(); }

NetCompleteBlock arrayOrNothingBlock(NetCompleteBlock completeBlock) {
    return [completeBlock = std::move(completeBlock)](const Value& info, const std::optional<std::string>& error) {
        if (completeBlock) completeBlock(arrayOrNothing(info), error);
    };
}

NetCompleteBlock dictionaryOrNothingBlock(NetCompleteBlock completeBlock) {
    return [completeBlock = std::move(completeBlock)](const Value& info, const std::optional<std::string>& error) {
        if (completeBlock) completeBlock(dictionaryOrNothing(info), error);
    };
}

// Applies no shape; the wrapper only adds the check that skips an unset completion.
NetCompleteBlock asDeliveredBlock(NetCompleteBlock completeBlock) {
    return [completeBlock = std::move(completeBlock)](const Value& info, const std::optional<std::string>& error) {
        if (completeBlock) completeBlock(info, error);
    };
}

}  // namespace networkservice
