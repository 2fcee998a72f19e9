/*
 * Sends the two requests and brings both replies into one form. Each function adds only its
 * command, parameters and encryption option; listBlock wraps the caller's completion so that it
 * receives a checked array, whatever the reply held.
 */
#include "discovery/specials/SpecialRequests.h"

#include "core/net/NetHTTPServer.h"
#include "core/util/ConfigDefine.h"
#include "core/util/ValuePath.h"
#include "platform/foundation/Bundle.h"

namespace specials {

using platform::Value;

Value nonEmptyList(const Value& info, const char* key) {
    if (!info.is_object() || info.empty()) return Value::array();
    auto found = info.find(key);
    if (found == info.end() || !found->is_array() || found->empty()) return Value::array();
    return *found;
}

namespace {

NetCompleteBlock listBlock(const char* key, ListBlock completeBlock) {
    // `key` is kept as a bare pointer until the reply comes, so it must point to text that lives
    // that long, as the string literals passed below do.
    return [key, completeBlock = std::move(completeBlock)](const Value& info, const std::optional<std::string>& error) {
        // Calling an empty std::function would throw, so a caller may pass none.
        if (!completeBlock) return;
        // An empty error text is treated as success and reaches the caller as no error.
        if (error && !error->empty()) completeBlock(Value::array(), error);
        else completeBlock(nonEmptyList(info, key), std::nullopt);
    };
}

}  // namespace

void getSpecialdesc(long long specialid, ListBlock completeBlock) {
    NetHTTPServer::requestWithURLString("specialdesc", Value{{"specialid", specialid}}, "GET",
                                        NetHTTPServer::kEncryptOptionPlain,
                                        listBlock("specialdescription", std::move(completeBlock)));
}

void getComicsList(long long specialid, ListBlock completeBlock) {
    Value params = {{"special", specialid}, {"pageno", "1"}, {"pagesize", kComicsPageSize},
                    {"appversionno", ConfigDefine::appVersionName()}};
    // Channel and app type are left out of the request when unknown, not sent empty.
    if (auto channel = strValue(platform::Bundle::infoDictionary(), "ChannelId")) params["channel"] = *channel;
    if (auto type = ConfigDefine::appType()) params["apptype"] = *type;
    NetHTTPServer::requestWithURLString("comicsfilterlist_v2", std::move(params), "POST",
                                        NetHTTPServer::kEncryptOptionSealed,
                                        listBlock("comicsList", std::move(completeBlock)));
}

}  // namespace specials
