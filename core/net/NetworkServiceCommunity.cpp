// NetworkService: the community calls.
#include <memory>

#include "core/net/NetHTTPServer.h"
#include "core/net/NetworkService.h"
#include "core/net/NetworkServiceSupport.h"
#include "core/store/CacheManager.h"
#include "core/store/GlobalUserInfo.h"
#include "core/util/ValuePath.h"

using platform::Value;
using namespace networkservice;

namespace {

constexpr int kPlain = NetHTTPServer::kEncryptOptionPlain;
constexpr int kSealed = NetHTTPServer::kEncryptOptionSealed;

}  // namespace

// Both page calls below end here, so they share one action and one way of reading the reply.
// Nothing is added to the caller's parameters at this point, not even "userid".
void NetworkService::getDiscusslistWithParams(const Value& params, ModelListBlock<CommunityItem> completeBlock) {
    send("getdiscusslist_v2", params, "POST", kPlain, modelListBlock<CommunityItem>(std::move(completeBlock)));
}

void NetworkService::getBookDiscussListWithPage(long long page, long long andSortNum, int andCircleViewName,
                                                long long andCircleSectionID, long long andType, long long andIsGoodType,
                                                ModelListBlock<CommunityItem> completeBlock) {
    Value params = Value::object();
    params["userid"] = signedInUserId();
    params["pagesize"] = "20";
    params["pageno"] = decimal(page);
    params["sort"] = decimal(andSortNum);
    params["isgood"] = decimal(andIsGoodType);
    params["communityid"] = decimal(andCircleViewName);
    params["communitysectionid"] = decimal(andCircleSectionID);
    params["type"] = decimal(andType);
    getDiscusslistWithParams(params, std::move(completeBlock));
}

void NetworkService::getWallPaperOrComicDIYRecordsWithCategory(int category, long long pageNumber,
                                                               ModelListBlock<CommunityItem> completeBlock) {
    Value params = Value::object();
    params["userid"] = signedInUserId();
    params["pagesize"] = "20";
    params["pageno"] = decimal(pageNumber);
    // The same for all four boards: best and newest differ only through "isgood".
    params["sort"] = "1";
    // Category 2, for example, sends "isgood" 1 with "communityid" 4. For a category outside 0 to
    // 3 both keys stay out, and the request is still sent.
    switch (category) {
        case 0: params["isgood"] = "1"; params["communityid"] = "3"; break;  // wallpapers, boutique
        case 1: params["isgood"] = "0"; params["communityid"] = "3"; break;  // wallpapers, latest
        case 2: params["isgood"] = "1"; params["communityid"] = "4"; break;  // DIY pictures, boutique
        case 3: params["isgood"] = "0"; params["communityid"] = "4"; break;  // DIY pictures, latest
        default: break;
    }
    getDiscusslistWithParams(params, std::move(completeBlock));
}

void NetworkService::getDiscussDetailWithCommentId(long long commentId, ModelListBlock<CommunityItem> completeBlock) {
    Value params = Value::object();
    params["userid"] = signedInUserId();
    params["id"] = decimal(commentId);
    putChannelId(params);
    send("getdiscussinfo_v2", std::move(params), "GET", kPlain,
         [completeBlock = std::move(completeBlock)](const Value& info, const std::optional<std::string>& error) {
             if (!completeBlock) return;
             // Must come before the look at the info: a failure carries a null info, which would
             // otherwise reach the caller as an empty list, as if the topic did not exist.
             if (error) return completeBlock(std::nullopt, error);
             if (info.is_array()) return completeBlock(modelList<CommunityItem>(info), error);
             // Reached by every info that is neither a failure nor an array. An object gives one
             // item; null or any other kind leaves the list empty, which is still a result.
             ModelList<CommunityItem> items;
             if (info.is_object()) items.push_back(CommunityItem::initWithJsonExcludeKeyWord(info));
             completeBlock(items, error);
         });
}

void NetworkService::getDiscussDetailCommentListWithCommentId(long long commentId, long long andPageNum,
                                                              NetCompleteBlock completeBlock) {
    Value params = Value::object();
    params["discussid"] = decimal(commentId);
    params["pagesize"] = "20";
    params["pageno"] = decimal(andPageNum);
    send("getreplylist", std::move(params), "GET", kPlain,
         [completeBlock = std::move(completeBlock)](const Value& info, const std::optional<std::string>& error) {
             // An answer that is no page becomes a null value, while an empty page stays an empty
             // list. The error text is passed on beside it, so null with no error is possible.
             if (completeBlock) completeBlock(recordsOf(info).value_or(Value()), error);
         });
}

void NetworkService::getPraiseInfoListWithCommunityId(long long communityId, NetCompleteBlock completeBlock) {
    Value params = Value::object();
    params["pageno"] = "1";
    params["pagesize"] = "20";
    params["discussid"] = decimal(communityId);
    putChannelId(params);
    send("praiseinfolist", std::move(params), "GET", kPlain, arrayOrNothingBlock(std::move(completeBlock)));
}

void NetworkService::discussLikeWithId(const std::string& discussId, NetCompleteBlock completeBlock) {
    discussLikeOrUnlike(true, discussId, std::move(completeBlock));
}

void NetworkService::discussUnLikeWithId(const std::string& discussId, NetCompleteBlock completeBlock) {
    discussLikeOrUnlike(false, discussId, std::move(completeBlock));
}

// Both directions use one action and differ only in "praisetype": 0 gives the praise, 1 takes it
// back. "discusstype" is fixed here, whereas savePhotoWithDiscussId passes its caller's value to
// the same action.
void NetworkService::discussLikeOrUnlike(bool like, const std::string& withId, NetCompleteBlock completeBlock) {
    Value params = Value::object();
    params["userid"] = signedInUserId();
    params["praisetype"] = like ? "0" : "1";
    params["discusstype"] = "1";
    params["discussid"] = withId;
    send("praiseadd", std::move(params), "POST", kPlain, arrayOrNothingBlock(std::move(completeBlock)));
}

// Shares its action with the praise calls but sends neither "userid" nor "praisetype", and reads
// the reply as a dictionary where they read an array.
void NetworkService::savePhotoWithDiscussId(const std::string& discussId, const std::string& discusstype,
                                            NetCompleteBlock completeBlock) {
    Value params = Value::object();
    params["discussid"] = discussId;
    params["discusstype"] = discusstype;
    send("praiseadd", std::move(params), "POST", kPlain, dictionaryOrNothingBlock(std::move(completeBlock)));
}

// Sent with the encrypted option, so NetHTTPServer may hold it back in the key exchange until key
// and token are there; the completion can then come noticeably later than for a plain call.
void NetworkService::postReplyWithDiscussId(const std::string& discussId, const std::string& content,
                                            const std::string& replyUserId, int communityType,
                                            NetCompleteBlock completeBlock) {
    Value params = Value::object();
    params["userid"] = signedInUserId();
    params["discussid"] = discussId;
    params["content"] = content;
    params["replyuserid"] = replyUserId;
    params["isdiscussreplay"] = decimal(communityType);
    send("addreply", std::move(params), "POST", kSealed, dictionaryOrNothingBlock(std::move(completeBlock)));
}

// The text and the kind of feedback are fixed; the topic's id is the only thing that varies, and
// no "userid" goes along.
void NetworkService::reportCommunityWithFeedBackDiscussId(long long discussId, NetCompleteBlock completeBlock) {
    Value params = Value::object();
    params["content"] = "帖子举报";
    params["feedbackdiscussid"] = decimal(discussId);
    params["feedtype"] = "3";
    send("addfeedback", std::move(params), "POST", kPlain, arrayOrNothingBlock(std::move(completeBlock)));
}

void NetworkService::addTopWithCommunityId(long long communityId, int andOperateType, int andCommunityType,
                                           NetCompleteBlock completeBlock) {
    clickaddTopOrCancel(true, communityId, andOperateType, andCommunityType, std::move(completeBlock));
}

void NetworkService::cancelAddTopWithCommunityId(long long communityId, int andOperateType, int andCommunityType,
                                                 NetCompleteBlock completeBlock) {
    clickaddTopOrCancel(false, communityId, andOperateType, andCommunityType, std::move(completeBlock));
}

// Do and undo differ only in "operatevalue". Taking back the pin of topic 42 sends "id" 42,
// "idtype" 1, "operatetype" 2 and "operatevalue" 0. The user's login token is among the
// parameters, and the call goes out encrypted.
void NetworkService::clickaddTopOrCancel(bool add, long long andCommunityId, int andOperateType, int andCommunityType,
                                         NetCompleteBlock completeBlock) {
    Value params = Value::object();
    params["id"] = decimal(andCommunityId);
    params["userid"] = signedInUserId();
    params["idtype"] = decimal(andCommunityType);
    params["operatetype"] = decimal(andOperateType);
    params["logintoken"] = GlobalUserInfo::sharedInstance().loginToken();
    params["operatevalue"] = add ? "1" : "0";
    send("discussmanage", std::move(params), "POST", kSealed, asDeliveredBlock(std::move(completeBlock)));
}

void NetworkService::getUserLimitsCompleteBlock(ModelListBlock<UserAdminModel> completeBlock) {
    // Read once and used for both the request and the cache key, so a reply that arrives after
    // another user has signed in is still stored under the user who asked.
    const std::string user = signedInUserId();
    if (user.empty()) {
        if (completeBlock) completeBlock(ModelList<UserAdminModel>{}, std::nullopt);
        return;
    }
    const std::string cacheKey = std::string(kUserLimitsKey) + user;
    // Answered from the cache at once when it holds rights; the server's answer then only
    // refreshes the cache.
    bool answered = false;
    if (auto cached = CacheManager::cachedObjectForKey(cacheKey)) {
        auto rights = unarchiveModels<UserAdminModel>(*cached);
        // An empty stored list counts as no answer, so the caller then waits for the server.
        if (!rights.empty()) {
            // Runs before this method returns, so a caller must have its own state ready before
            // the call.
            if (completeBlock) completeBlock(rights, std::nullopt);
            answered = true;
        }
    }
    Value params = Value::object();
    params["userid"] = user;
    // Once the cache has answered, the reply handler gets an empty completion. That keeps the
    // completion to one call, and a failed refresh after a cached answer stays unseen by the
    // caller.
    send("getrolefunction", std::move(params), "GET", kPlain,
         [completeBlock = answered ? nullptr : std::move(completeBlock), cacheKey](
             const Value& info, const std::optional<std::string>& error) {
             // Gives nothing when the info is no array, as after a failure; the store below is
             // then skipped and the rights cached earlier survive.
             auto rights = modelList<UserAdminModel>(info);
             if (completeBlock) completeBlock(rights, error);
             // An empty list is stored too, so that the next call waits for the server.
             // The rights were answered above; a copy that can't be kept only makes the next call
             // ask the server again.
             if (rights) (void)CacheManager::cacheObject(archiveModels(*rights), cacheKey);
         });
}

void NetworkService::getBookAuthorWithPageIndex(long long pageIndex, const std::optional<std::string>& keyWord,
                                                NetCompleteBlock completeBlock) {
    Value params = Value::object();
    params["type"] = "2";
    // An absent keyword drops the key, while an empty one is sent as an empty "name".
    if (keyWord) params["name"] = *keyWord;
    // Counted from 0, unlike the "pageno" of the praise list above, which starts at 1: index 2
    // asks for the third ten.
    params["pindex"] = decimal(pageIndex);
    params["psize"] = "10";
    putChannelId(params);
    params["version"] = "2";
    send("searchbookauthor_v2", std::move(params), "GET", kPlain,
         [completeBlock = std::move(completeBlock)](const Value& info, const std::optional<std::string>& error) {
             if (!completeBlock) return;
             // On a failure the info is null, so this branch also carries the error text to the
             // caller.
             if (!info.is_object() || info.empty()) return completeBlock(Value(), error);
             // Looks up "items" inside "data"; if either is missing the caller gets null with the
             // error text unchanged, which after a success is none.
             const Value* items = valueAtPath(info, "data.items");
             completeBlock(items ? *items : Value(), error);
         });
}
