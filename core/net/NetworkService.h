#pragma once
// The typed calls to the API server. Each operation builds the parameter dictionary of one action,
// sends it through NetHTTPServer (which owns the wire: host, common parameters, body, encryption,
// reply envelope and codes), turns the reply's "info" into the shape its callers expect and hands
// that to the completion, on the main loop, at most once. A null completion is allowed everywhere.
//
// Parameter values, the same in every call:
// - "userid": GlobalUserInfo uid, the empty text when nobody is signed in (the two bullet-comment
//   calls leave the key out instead);
// - "channelid": "ChannelId" of the information list (left out when the list has none);
// - integers as their decimal text; ids are 64-bit;
// - texts as given (the API client escapes each value once); an absent value leaves its key out.
//
// Reply shapes:
// - array or nothing:      the info when it is an array with at least one element, else null;
// - dictionary or nothing: the info when it is an object with at least one entry, else null;
// - as delivered:          the info unchanged (null on failure);
// - model list:            one record per element of an array info, in reply order (empty for an
//                          empty array); nothing when the info is not an array.
// The error text is the API client's: nothing after code 200, else the server's "code_msg", the
// transfer error's description or "网络错误".
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/net/AdvertiseItem.h"
#include "core/net/CollectPostDataInfoModel.h"
#include "core/net/CommunityItem.h"
#include "core/net/NetCall.h"
#include "core/net/PageDanMaKuModel.h"
#include "core/net/TarnStampDownloadItem.h"
#include "core/net/UserAdminModel.h"

class NetworkService {
public:
    NetworkService() = delete;

    using ErrorText = std::optional<std::string>;
    template <class T>
    using ModelList = std::vector<std::shared_ptr<T>>;
    // (model list or nothing, error text).
    template <class T>
    using ModelListBlock = std::function<void(const std::optional<ModelList<T>>& result, const ErrorText& error)>;

    // Object-cache key prefix of a user's moderation rights ("kUserLimitsKey" + user id).
    static constexpr const char* kUserLimitsKey = "kUserLimitsKey";

    // ---- Advertisements and the shelf ----

    // One advertisement group ("getproad", GET, plain): platform "3" on an iPad, "2" otherwise.
    // The entries come as a JSON text under "adlistjson"; a jump code sent as text becomes its
    // number. An empty info gives an empty list; an info that is no dictionary, or an "adlistjson"
    // that is no valid JSON array text, gives nothing.
    static void advertiseListWithPlatform(const std::string& platform, const std::string& groupId,
                                          ModelListBlock<AdvertiseItem> completeBlock);
    // Reports a tap on an advertisement ("adclick_log", GET, plain), sent and forgotten: the
    // completion is never called.
    static void advertiseClickLogWithADPositionid(const std::string& ADPositionid, NetCompleteBlock completeBlock = {});
    // Reports shelf changes ("bigbookcollectadd", POST, plain): "syncinfos" is a JSON array with
    // one object per record. As delivered.
    static void postUserCollectInfoWithBigBookInfo(const ModelList<CollectPostDataInfoModel>& bigBookInfo,
                                                   NetCompleteBlock CompleteBlock);

    // ---- Community ----

    // A page of topics ("getdiscusslist_v2", POST, plain) with the caller's parameters as given.
    static void getDiscusslistWithParams(const platform::Value& params, ModelListBlock<CommunityItem> completeBlock);
    // A page of a circle's topics: page, sort, community kind, circle section id, type, boutique
    // selector; 20 a page.
    static void getBookDiscussListWithPage(long long page, long long andSortNum, int andCircleViewName,
                                           long long andCircleSectionID, long long andType, long long andIsGoodType,
                                           ModelListBlock<CommunityItem> completeBlock);
    // A page of the wallpaper and DIY boards: category 0 wallpapers best, 1 wallpapers newest,
    // 2 DIY best, 3 DIY newest (another category names neither board nor selector).
    static void getWallPaperOrComicDIYRecordsWithCategory(int category, long long pageNumber,
                                                          ModelListBlock<CommunityItem> completeBlock);
    // One topic ("getdiscussinfo_v2", GET): a list of one item for an object info, one item per
    // element for an array, an empty list otherwise; nothing on failure.
    static void getDiscussDetailWithCommentId(long long commentId, ModelListBlock<CommunityItem> completeBlock);
    // A page of a topic's replies ("getreplylist", GET), 20 a page: its records (recordsOf), or
    // nothing for an answer that is no page.
    static void getDiscussDetailCommentListWithCommentId(long long commentId, long long andPageNum,
                                                         NetCompleteBlock completeBlock);
    // The first 20 users who praised a topic ("praiseinfolist", GET): array or nothing.
    static void getPraiseInfoListWithCommunityId(long long communityId, NetCompleteBlock completeBlock);
    // Praise a topic, or take the praise back ("praiseadd", POST): array or nothing.
    static void discussLikeWithId(const std::string& discussId, NetCompleteBlock completeBlock);
    static void discussUnLikeWithId(const std::string& discussId, NetCompleteBlock completeBlock);
    static void discussLikeOrUnlike(bool like, const std::string& withId, NetCompleteBlock completeBlock);
    // Counts a saved picture ("praiseadd", POST, no "userid"; kind "3" for a wallpaper saved to the
    // album): dictionary or nothing.
    static void savePhotoWithDiscussId(const std::string& discussId, const std::string& discusstype,
                                       NetCompleteBlock completeBlock);
    // A reply ("addreply", POST, encrypted); communityType 1 answers the topic, 0 a reply:
    // dictionary or nothing.
    static void postReplyWithDiscussId(const std::string& discussId, const std::string& content,
                                       const std::string& replyUserId, int communityType,
                                       NetCompleteBlock completeBlock);
    // Reports a topic ("addfeedback", POST): array or nothing.
    static void reportCommunityWithFeedBackDiscussId(long long discussId, NetCompleteBlock completeBlock);
    // Moderation ("discussmanage", POST, encrypted): target id, operation (1 boutique, 2 pin,
    // 3 delete), target kind (1 topic, 2 reply); do, or undo. As delivered.
    static void addTopWithCommunityId(long long communityId, int andOperateType, int andCommunityType,
                                      NetCompleteBlock completeBlock);
    static void cancelAddTopWithCommunityId(long long communityId, int andOperateType, int andCommunityType,
                                            NetCompleteBlock completeBlock);
    static void clickaddTopOrCancel(bool add, long long andCommunityId, int andOperateType, int andCommunityType,
                                    NetCompleteBlock completeBlock);
    // The signed-in user's moderation rights ("getrolefunction", GET), cache first: signed out gives
    // an empty list at once; cached rights answer at once and the server's list only refreshes the
    // cache; else the server's list (or nothing) answers. The completion is called exactly once.
    static void getUserLimitsCompleteBlock(ModelListBlock<UserAdminModel> completeBlock);
    // The comic and author search of the post composer ("searchbookauthor_v2", GET), 10 a page from
    // page 0: the info's "data" → "items" (null when missing); nothing when the info is not a
    // non-empty dictionary. An absent keyword leaves "name" out.
    static void getBookAuthorWithPageIndex(long long pageIndex, const std::optional<std::string>& keyWord,
                                           NetCompleteBlock completeBlock);

    // ---- Bullet comments and sticker packs ----

    // The sticker packs ("getpicpackagelist", GET): one item per element.
    static void getStampIconsCompleteBlock(ModelListBlock<TarnStampDownloadItem> completeBlock);
    // The bullet comments of a page ("pagediscusslist", POST, plain), at most 200: array or
    // nothing, and always a null error text. Absent page id or type leave their key out.
    static void getComicPageDanKuMaDiscussListWithPageDanKuMaId(const std::optional<std::string>& pageDanKuMaId,
                                                                const std::optional<std::string>& pageType,
                                                                NetCompleteBlock completeBlock);
    // Posts one bullet comment ("pagediscussadd", POST, encrypted); the completion, when given,
    // hears the reply's info and its error text (present when the comment was not kept). Absent fields of the model leave their key out; a null model
    // sends nothing.
    static void postComicPageDanMaku(const std::shared_ptr<PageDanMaKuModel>& model, NetCompleteBlock completeBlock = {});
};
