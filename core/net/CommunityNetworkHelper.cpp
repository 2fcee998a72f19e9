/*
 * Sends the community's requests and hands each outcome to a completion as a result or an error
 * text. Publishing takes the longest path: postTopicWithRequest builds the parameters and starts
 * one upload per picture, and uploadFinished gathers the outcomes in a shared PublishingRun until
 * the last one either sends the post or reports the failure. Uploads go straight to HttpClient and
 * their replies are judged by readUploadReply, while the post and the circle call use
 * NetHTTPServer and the two user lists use networkservice::send.
 */
#include "core/net/CommunityNetworkHelper.h"

#include <vector>

#include "core/net/MD5String.h"
#include "core/net/NetHTTPServer.h"
#include "core/net/NetServiceHosts.h"
#include "core/net/NetworkServiceSupport.h"
#include "core/store/GlobalUserInfo.h"
#include "core/util/PListUtils.h"
#include "core/util/ValuePath.h"
#include "platform/foundation/JsonParse.h"
#include "platform/net/HttpClient.h"
#include "platform/runtime/MainLoop.h"

using platform::Value;

namespace {

// Read when an upload starts, so a change leaves uploads already under way as they are.
std::optional<double> uploadTimeoutForTesting;

// One publishing run: the post's parameters and each picture's upload result, in the order of the
// request's pictures. The upload callbacks share it; all run on the main loop.
struct PublishingRun {
    // Held back until the uploads are over, then completed with "listdiscusspic" and moved into
    // the post.
    Value params;
    // Its size is the number of uploads to wait for; an entry stays null until its picture has
    // succeeded.
    std::vector<Value> results;
    // Counts failed uploads as well as successful ones, otherwise a failure would leave the run
    // waiting for ever.
    std::size_t finished = 0;
    bool failed = false;
    NetCompleteBlock completeBlock;
};

// Only an absent value is left out; a text that is present but empty is still sent.
void putIfSet(Value& params, const char* name, const std::optional<std::string>& value) {
    if (value) params[name] = *value;
}

// The post's parameters; absent texts are left out.
Value postParameters(const PostNewTopicRequest& request) {
    const std::string userid = GlobalUserInfo::sharedInstance().uid();
    Value params = Value::object();
    // The same text goes into the proof on the next line, so the id sent and the id hashed can't
    // differ.
    params["userid"] = userid;
    params["key"] = CommunityNetworkHelper::requestProof(userid);
    putIfSet(params, "communityid", request.communityId);
    putIfSet(params, "content", request.content);
    putIfSet(params, "title", request.title);
    putIfSet(params, "communityvalue", request.communityvalue);
    putIfSet(params, "communitysectionid", request.communitysectionid);
    putIfSet(params, "gradescore", request.gradescore);
    params["adopted"] = "1";
    putIfSet(params, "discusstype", request.discusstype);
    return params;
}

// Calls completeBlock without testing it, so callers must pass one that is set;
// postTopicWithRequest returns early otherwise.
void sendPost(Value params, NetCompleteBlock completeBlock) {
    NetHTTPServer::requestWithURLString(
        "adddiscuss_v2", std::move(params), "POST", NetHTTPServer::kEncryptOptionSealed,
        [completeBlock = std::move(completeBlock)](const Value& info, const std::optional<std::string>& error) {
            const bool published = (info.is_object() || info.is_array()) && !info.empty();
            if (published) completeBlock(Value{{"info", "success"}}, error);
            else completeBlock(Value(), error);
        });
}

// Runs once for each picture. With three pictures the first two calls return at the size test and
// the third, which brings `finished` to 3, decides the run. An early failure therefore only sets
// the flag: the other uploads go on, and the completion is called once, at the end.
void uploadFinished(const std::shared_ptr<PublishingRun>& run, std::size_t index, const Value& result) {
    ++run->finished;
    if (result.is_null()) run->failed = true;
    else run->results[index] = result;
    if (run->finished < run->results.size()) return;
    if (run->failed) {
        run->completeBlock(Value(), std::string(CommunityNetworkHelper::kUploadFailedText));
        return;
    }
    run->params["listdiscusspic"] = Value(run->results);
    // No upload is left to report at this point, so the run's members can be moved out.
    sendPost(std::move(run->params), std::move(run->completeBlock));
}

// What an upload reply gives: (the info, nothing) on code 200, else (null, the error text).
std::pair<Value, std::optional<std::string>> readUploadReply(const std::string& body) {
    // The tests go from the outside in. A reply {"code": 500} ends at the code test with the text
    // ending in 500, although its "info" is missing too; the unknown-reply text for a missing info
    // needs code 200.
    const Value reply = body.empty() ? Value() : platform::parseJson(body);
    if (!reply.is_object() || reply.empty()) return {Value(), CommunityNetworkHelper::kUnknownReplyText};
    const long long code = intValue(reply, "code");
    if (code != 200) return {Value(), "返回错误，错误码：" + std::to_string(code)};
    const Value* info = valueAtPath(reply, "info");
    if (!info || info->is_null()) return {Value(), CommunityNetworkHelper::kUnknownReplyText};
    // `info` points into the local `reply`, so the value is copied out before that is destroyed.
    return {*info, std::nullopt};
}

}  // namespace

std::string CommunityNetworkHelper::requestProof(const std::string& userid) {
    auto constant = PListUtils::valueByPListName("ServiceKeys", "requestProofConstant");
    const std::string text = constant && constant->is_string() ? constant->get<std::string>() : std::string();
    return MD5String(text + userid);
}

// Picks the base by "isHttpTest" on each call. Base and path are joined without a separator, so
// the configured base has to bring its own closing slash.
std::string CommunityNetworkHelper::uploadAddress() {
    const char* key = PListUtils::intValueCOConfigWithKey("isHttpTest") != 0 ? NetServiceHosts::kPicUploadTestBase
                                                                              : NetServiceHosts::kPicUploadBase;
    const std::string base = NetServiceHosts::setting(key);
    return NetServiceHosts::isUsableBase(base) ? base + kUploadPath : std::string();
}

void CommunityNetworkHelper::setUploadTimeoutForTesting(std::optional<double> seconds) {
    uploadTimeoutForTesting = seconds;
}

void CommunityNetworkHelper::postTopicWithRequest(const PostNewTopicRequest& request, NetCompleteBlock completeBlock) {
    // Without a completion nothing is sent, not even the post.
    if (!completeBlock) return;
    if (!request.communityId || request.communityId->empty()) {
        completeBlock(Value(), std::string(kMissingCommunityText));
        return;
    }
    Value params = postParameters(request);
    if (request.images.empty()) {
        sendPost(std::move(params), std::move(completeBlock));
        return;
    }
    auto run = std::make_shared<PublishingRun>();
    // Has to precede the loop, as uploadFinished compares with this size and writes by index.
    run->results.assign(request.images.size(), Value());
    run->completeBlock = std::move(completeBlock);
    // Copied, not moved: the loop below still passes `params` to each upload.
    run->params = params;
    for (std::size_t index = 0; index < request.images.size(); ++index) {
        // Each callback holds the run, which keeps it alive until the last upload has reported,
        // and its own copy of `index`, which puts the result in the picture's slot. The upload's
        // error text is dropped in favour of kUploadFailedText.
        postPictureWithParameters(params, request.images[index], static_cast<long long>(index),
                                  [run, index](const Value& result, const std::optional<std::string>&) {
                                      uploadFinished(run, index, result);
                                  });
    }
}

void CommunityNetworkHelper::postPictureWithParameters(const Value& parameters, const std::string& andAddData,
                                                       long long andIndex, NetCompleteBlock completeBlock) {
    platform::net::HttpRequest request(uploadAddress(), "POST");
    request.timeoutSeconds = uploadTimeoutForTesting.value_or(kUploadTimeoutSeconds);
    request.maxResponseBytes = NetHTTPServer::kMaxReplyBytes;
    request.setHeader("User-Agent", NetHTTPServer::userAgent());
    if (parameters.is_object()) {
        for (const auto& [name, value] : parameters.items()) {
            // Form fields are texts, so a value textOfValue can't turn into one is sent as its
            // JSON text.
            request.addFormField(name, textOfValue(value).value_or(value.dump()));
        }
    }
    const std::string index = std::to_string(andIndex);
    request.addFormFile("picfile" + index, index + ".jpg", "image/jpeg", andAddData);
    // Both callbacks below need the completion but it can be moved into only one of them, so they
    // share it through a pointer.
    auto shared = std::make_shared<NetCompleteBlock>(std::move(completeBlock));
    platform::net::HttpClient::shared().start(
        std::move(request),
        [shared](const platform::net::HttpResponse& response) {
            // Only the body is judged here; the HTTP status is not consulted, so an error page
            // that is no JSON object ends as kUnknownReplyText.
            auto [result, error] = readUploadReply(response.body);
            if (*shared) (*shared)(result, error);
        },
        [shared](const platform::net::HttpError& failure) {
            if (*shared) (*shared)(Value(), failure.description.empty() ? std::string(kNetworkErrorText) : failure.description);
        });
}

void CommunityNetworkHelper::collectOrCancelCircleWithId(const std::string& circleId, bool collectOrCancel,
                                                         NetCompleteBlock completeBlock) {
    Value params = Value::object();
    params["userid"] = GlobalUserInfo::sharedInstance().uid();
    params["communitysectionid"] = circleId;
    // The flag and the value sent run opposite ways: true (join) becomes "0".
    params["type"] = collectOrCancel ? "0" : "1";
    NetHTTPServer::requestWithURLString("communitysectioncollect", std::move(params), "POST",
                                        NetHTTPServer::kEncryptOptionPlain, std::move(completeBlock));
}

namespace {

// A user id of 0 names nobody: the completion hears so later on the main loop, as from a reply.
template <class T>
bool refuseNobody(long long userId, const NetworkService::ModelListBlock<T>& completeBlock) {
    // Negative ids are refused like 0. The result true tells the caller to stop, and it is given
    // even when there is no completion to inform.
    if (userId > 0) return false;
    if (completeBlock) {
        platform::MainLoop::instance().post(
            [completeBlock] { completeBlock(std::nullopt, std::string(CommunityNetworkHelper::kMissingCommunityText)); });
    }
    return true;
}

}  // namespace

void CommunityNetworkHelper::getUserTopicDataWithPageNum(long long pageNum, long long userId,
                                                         NetworkService::ModelListBlock<CommunityItem> CompleteBlock) {
    // Has to come before CompleteBlock is moved from, since a refusal still needs it.
    if (refuseNobody(userId, CompleteBlock)) return;
    Value params = Value::object();
    params["userid"] = networkservice::decimal(userId);
    params["pageno"] = networkservice::decimal(pageNum);
    // With 20 topics a page, page 3 asks for the 41st to the 60th.
    params["pagesize"] = "20";
    params["sort"] = "1";
    params["isgood"] = "2";
    params["communityid"] = "1";
    params["type"] = "1";
    networkservice::send("getdiscusslist_v2", std::move(params), "POST", NetHTTPServer::kEncryptOptionPlain,
                         networkservice::modelListBlock<CommunityItem>(std::move(CompleteBlock)));
}

void CommunityNetworkHelper::getPersonCollectDataWithUserid(
    long long userid, NetworkService::ModelListBlock<PersonCollectModel> CompleteBlock) {
    if (refuseNobody(userid, CompleteBlock)) return;
    Value params = Value::object();
    params["userid"] = networkservice::decimal(userid);
    networkservice::send(
        "bigbookcollectlist", std::move(params), "GET", NetHTTPServer::kEncryptOptionPlain,
        [CompleteBlock = std::move(CompleteBlock)](const Value& info, const std::optional<std::string>& error) {
            if (!CompleteBlock) return;
            // An empty array gives nothing here, not an empty list, and the reply's error text is
            // passed on unchanged, so it may be absent as well.
            if (!info.is_array() || info.empty()) return CompleteBlock(std::nullopt, error);
            CompleteBlock(networkservice::modelList<PersonCollectModel>(info), error);
        });
}
