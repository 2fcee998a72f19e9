#pragma once
// What every typed call of NetworkService shares: the parameter sources, sending through the API
// client, and the reply shapes. Used by NetworkService's own files and by CommunityNetworkHelper.
#include <optional>
#include <string>

#include "core/net/NetworkService.h"
#include "core/util/ValuePath.h"

namespace networkservice {

// "userid": the signed-in user's id, the empty text when nobody is signed in.
std::string signedInUserId();
// "channelid": "ChannelId" of the information list, or nothing.
std::optional<std::string> channelId();
// Puts "channelid" into the dictionary when there is one.
void putChannelId(platform::Value& params);
std::string decimal(long long value);

// Sends one action through the API client.
void send(const std::string& action, platform::Value params, const std::string& httpMethod, int encryptOption,
          NetCompleteBlock completeBlock);

// The reply shapes.
platform::Value arrayOrNothing(const platform::Value& info);
platform::Value dictionaryOrNothing(const platform::Value& info);
// One model per record of a page (recordsOf): nothing for an answer that is no page.
template <class T>
std::optional<NetworkService::ModelList<T>> modelList(const platform::Value& info) {
    const auto records = recordsOf(info);
    if (!records) return std::nullopt;
    NetworkService::ModelList<T> list;
    list.reserve(records->size());
    for (const auto& record : *records) list.push_back(T::initWithJsonExcludeKeyWord(record));
    return list;
}

// Completions of the API client that apply a shape, then call the caller's completion (when set).
NetCompleteBlock arrayOrNothingBlock(NetCompleteBlock completeBlock);
NetCompleteBlock dictionaryOrNothingBlock(NetCompleteBlock completeBlock);
NetCompleteBlock asDeliveredBlock(NetCompleteBlock completeBlock);
template <class T>
NetCompleteBlock modelListBlock(NetworkService::ModelListBlock<T> completeBlock) {
    return [completeBlock = std::move(completeBlock)](const platform::Value& info, const std::optional<std::string>& error) {
        if (completeBlock) completeBlock(modelList<T>(info), error);
    };
}

}  // namespace networkservice
