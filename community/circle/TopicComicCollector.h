#pragma once
// Puts the comic of a review topic on the reader's shelf from wherever the topic shows (a circle
// list, a topic page, a user's topics). A comic already on the shelf shows "已收藏" and nothing is
// sent; otherwise the comic's record is fetched ("comicsdetail_v2"), keeps the reader's own reading
// place and marks when the comic was stored before, is written, and collected through
// ComicDetailManager (which joins the comic's circle for a signed-in reader). A topic without a comic
// id (0) sends nothing; a failed request shows "网络错误,请稍后再试" only when the comic is not
// stored. Main thread only.
#include <functional>
#include <string>

class TopicComicCollector {
public:
    static constexpr const char* kAlreadyCollected = "已收藏";
    static constexpr const char* kCollected = "添加书架成功请点击书架查看";
    static constexpr const char* kCollectFailed = "加入收藏失败，请重试";
    static constexpr const char* kNetworkError = "网络错误,请稍后再试";

    // Shows a message for so many seconds; the caller holds its screen weakly.
    using Show = std::function<void(const std::string& text, double seconds)>;

    TopicComicCollector() = delete;

    // `alreadyCollectedSeconds`: how long "已收藏" stays (screens differ).
    static void collectComicOfTopic(long long bigBookId, double alreadyCollectedSeconds, Show show);
};
