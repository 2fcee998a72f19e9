#pragma once
// The community's own server calls: publishing a topic with its pictures (uploads to the picture
// upload service, then "adddiscuss_v2"), joining or leaving a comic's circle, and a user's topics
// and collected comics for the user's home page. Every completion runs on the main loop.
#include <memory>
#include <optional>
#include <string>

#include "core/net/CommunityItem.h"
#include "core/net/NetCall.h"
#include "core/net/NetworkService.h"
#include "core/net/PersonCollectModel.h"
#include "core/net/PostNewTopicRequest.h"

class CommunityNetworkHelper {
public:
    CommunityNetworkHelper() = delete;

    // The upload service's path on its host (ServiceHosts "picUploadBase", or "picUploadTestBase"
    // when the configuration's "isHttpTest" is on).
    static constexpr const char* kUploadPath = "QVL.FileUpload/api/Uploadapi/AddPic";
    // Each picture upload gives up after this long.
    static constexpr double kUploadTimeoutSeconds = 60;

    // Texts the completions get.
    static constexpr const char* kMissingCommunityText = "参数错误";
    static constexpr const char* kUploadFailedText = "上传失败";
    static constexpr const char* kUnknownReplyText = "未知错误";
    static constexpr const char* kNetworkErrorText = "网络错误";

    // Publishes the post. Without a `communityId` the completion gets (null, "参数错误") at once
    // and nothing is sent. Otherwise every picture is uploaded at once; when all have succeeded
    // the post goes out sealed with their records under "listdiscusspic", in the order of
    // `images` (whatever order the uploads finished in). When any upload fails the post is not
    // sent and the completion gets (null, "上传失败"). The post's reply: an info with at least one
    // entry gives ({"info": "success"}, the reply's error text); anything else (a failure, or 200
    // with an empty info) gives (null, the reply's error text). Success is a result, never the
    // absence of an error text.
    static void postTopicWithRequest(const PostNewTopicRequest& request, NetCompleteBlock completeBlock);

    // Uploads one picture as a multipart form: every entry of `parameters` as a text field, the
    // JPEG data as "picfile<index>" named "<index>.jpg". Code 200 gives the reply's "info" (null:
    // "未知错误"); another code gives "返回错误，错误码：<code>"; an empty body, one that is not a
    // JSON object, or an empty object gives "未知错误"; a transport failure its description.
    static void postPictureWithParameters(const platform::Value& parameters, const std::string& andAddData,
                                          long long andIndex, NetCompleteBlock completeBlock);

    // Joins (`collectOrCancel` true) or leaves the circle ("communitysectioncollect", POST, plain):
    // "userid" the signed-in user's id, "communitysectionid" the given id, "type" "0" join or "1"
    // leave. The completion (may be empty) gets the reply's info and error text as the API client
    // delivers them.
    static void collectOrCancelCircleWithId(const std::string& circleId, bool collectOrCancel,
                                            NetCompleteBlock completeBlock);

    // A page (from 1) of the user's topics in every circle ("getdiscusslist_v2", POST, plain): a
    // list, empty for an empty array; nothing for a reply that is no array. A user id of 0 names
    // nobody: nothing is sent and the completion gets (nothing, "参数错误").
    static void getUserTopicDataWithPageNum(long long pageNum, long long userId,
                                            NetworkService::ModelListBlock<CommunityItem> CompleteBlock);

    // The comics the user collected ("bigbookcollectlist", GET): a list for a non-empty array,
    // nothing otherwise (an empty array included). A user id of 0 names nobody, as above.
    static void getPersonCollectDataWithUserid(long long userid,
                                               NetworkService::ModelListBlock<PersonCollectModel> CompleteBlock);

    // The request proof of the user: the upper-case MD5 of the shared constant followed by the id.
    static std::string requestProof(const std::string& userid);
    // The upload service's address as configured (empty when the configuration has none usable).
    static std::string uploadAddress();

    // Tests: a shorter upload time-out (nothing: the normal one).
    static void setUploadTimeoutForTesting(std::optional<double> seconds);
};
