#pragma once
// The messages the post pages (a topic's page, a picture post's page) show for praise, replies,
// report and moderation. The pages take them as their own constants.
struct DiscussPageTexts {
    static constexpr const char* kNetworkError = "网络错误，请稍后再试";
    static constexpr const char* kEmptyReply = "请输入回复内容";
    static constexpr const char* kReplied = "回复成功";
    static constexpr const char* kReplyFailed = "回复失败，请稍后再试";
    static constexpr const char* kPraised = "已赞";
    static constexpr const char* kPraiseCancelled = "赞已取消";
    static constexpr const char* kReported = "已举报";
    static constexpr const char* kBoutiqueDone = "加精成功";
    static constexpr const char* kBoutiqueUndone = "已取消加精";
    static constexpr const char* kTopDone = "置顶成功";
    static constexpr const char* kTopUndone = "已取消置顶";
    static constexpr const char* kDeleted = "删帖成功";
};
