// NetworkService: advertisements and the shelf synchronisation.
#include "core/net/NetworkService.h"

#include "core/net/NetHTTPServer.h"
#include "core/net/NetworkServiceSupport.h"
#include "core/util/ConfigDefine.h"
#include "platform/foundation/JsonParse.h"

using platform::Value;
using namespace networkservice;

namespace {

// The advertisement list of a "getproad" info (see the header for the rules).
std::optional<NetworkService::ModelList<AdvertiseItem>> advertiseItemsOfInfo(const Value& info) {
    if (!info.is_object()) return std::nullopt;
    if (info.empty()) return NetworkService::ModelList<AdvertiseItem>{};
    Value entries = Value::array();
    auto text = info.find("adlistjson");
    if (text != info.end() && text->is_string()) entries = platform::parseJson(text->get_ref<const std::string&>());
    // Another kind than text leaves the empty list; text that is no JSON array gives nothing.
    if (!entries.is_array()) return std::nullopt;
    // The jump code of each entry becomes a number whatever its JSON kind (the record's field is one).
    return modelList<AdvertiseItem>(entries);
}

}  // namespace

void NetworkService::advertiseListWithPlatform(const std::string& platform, const std::string& groupId,
                                               ModelListBlock<AdvertiseItem> completeBlock) {
    Value params = Value::object();
    params["platformtype"] = platform;
    putChannelId(params);
    params["adgroupid"] = groupId;
    params["maxtargetmethod"] = "99";
    send("getproad", std::move(params), "GET", NetHTTPServer::kEncryptOptionPlain,
         [completeBlock = std::move(completeBlock)](const Value& info, const std::optional<std::string>& error) {
             if (completeBlock) completeBlock(advertiseItemsOfInfo(info), error);
         });
}

void NetworkService::advertiseClickLogWithADPositionid(const std::string& ADPositionid, NetCompleteBlock) {
    Value params = Value::object();
    params["userid"] = signedInUserId();
    putChannelId(params);
    params["adpositionid"] = ADPositionid;
    params["idfa"] = ConfigDefine::idfa();
    params["system"] = "2";
    // Sent and forgotten: the reply and any failure are ignored.
    send("adclick_log", std::move(params), "GET", NetHTTPServer::kEncryptOptionPlain, nullptr);
}

void NetworkService::postUserCollectInfoWithBigBookInfo(const ModelList<CollectPostDataInfoModel>& bigBookInfo,
                                                        NetCompleteBlock CompleteBlock) {
    Value syncinfos = Value::array();
    for (const auto& record : bigBookInfo) {
        if (!record) continue;
        Value info = Value::object();
        info["bigbookid"] = decimal(record->bigbookid);
        info["bookid"] = decimal(record->bookid);
        if (record->partname) info["partname"] = *record->partname;
        info["partid"] = decimal(record->partid);
        info["pageindex"] = decimal(record->pageindex);
        if (record->lastreadtime) info["lastreadtime"] = *record->lastreadtime;
        info["type"] = decimal(record->type);
        syncinfos.push_back(std::move(info));
    }
    Value params = Value::object();
    params["userid"] = signedInUserId();
    params["syncinfos"] = std::move(syncinfos);
    send("bigbookcollectadd", std::move(params), "POST", NetHTTPServer::kEncryptOptionPlain,
         asDeliveredBlock(std::move(CompleteBlock)));
}
