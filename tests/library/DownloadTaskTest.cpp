// Download tasks run through the transfer module against the stand-in's page-list route: the
// sealed "comicsread_v3" request as the server opens it, and every kind of reply.
#include <gtest/gtest.h>

#include "core/store/ComicCacheManager.h"
#include "tests/library/DownloadFixture.h"

namespace {
using namespace downloadtest;
using apiserver::ServerReply;

class DownloadTaskTest : public DownloadFixture {};

// Each row sends one list task through the same steps and differs only in channel, address, reply
// and expected result. The rows are filled by position, so a new field in Case shifts the values
// of those after it.
TEST_F(DownloadTaskTest, PageListRequestsAndRepliesOfEveryKind) {
    struct Case {
        const char* name;
        bool token = true;
        std::string partUrl = "http://source.example/c/1";
        std::function<ServerReply(long long, long long)> reply;  // empty: three pages
        bool accepted = false;
        // Kept apart from accepted because a reply can carry code 200 and still fail, as the empty
        // list does. No value means the task must hold no code at all, as when the reply is not a
        // JSON object.
        std::optional<long long> code;
        std::function<void(const DUrlsTask&, const ListRequest&)> check;
    };
    const std::string base = server.baseUrl();
    const Case cases[] = {
        {"three entries", true, "http://source.example/c/1", nullptr, true, 200,
         [&](const DUrlsTask& task, const ListRequest&) {
             const auto* pages = task.outputValue<std::vector<DPageModel>>(DUrlsTask::kOutputPages);
             // A failed ASSERT leaves only this lambda; the loop over the cases goes on.
             ASSERT_TRUE(pages);
             ASSERT_EQ(pages->size(), 3u);
             for (int i = 0; i < 3; ++i) {
                 const DPageModel& page = (*pages)[i];
                 // Ids count from 0 and page numbers from 1: the third entry has id "2" and number
                 // 3.
                 EXPECT_EQ(page.pageID, std::to_string(i));
                 EXPECT_EQ(page.pageNumber, i + 1);
                 EXPECT_EQ(page.bookID, task.bookID);
                 EXPECT_EQ(page.partID, task.partID);
                 // For the first case, part 101, the last address ends in p=7_101_2.
                 EXPECT_EQ(page.url, base + "pics/page.png?p=" + std::to_string(task.bookID) + "_" +
                                         std::to_string(task.partID) + "_" + std::to_string(i));
                 EXPECT_EQ(page.referUrl.value_or("?"), "http://ref.example/" + std::to_string(task.partID));
             }
             // An accepted list must also be in the cache under its book and part. The part number
             // is new for each case, so an earlier case cannot have put it there.
             auto cached = ComicCacheManager::cachedBookPartImageUrlsWithBookId(std::to_string(task.bookID),
                                                                                std::to_string(task.partID));
             ASSERT_TRUE(cached);
             EXPECT_EQ(cached->size(), 3u);
         }},
        {"empty list", true, "http://source.example/c/1", [](long long, long long) { return sealedReply(Value::array()); },
         false, 200, nullptr},
        {"expired token", true, "http://source.example/c/1",
         [this](long long b, long long p) { return sealedReply(defaultList(b, p), 901); }, false, 901, nullptr},
        {"expired key", true, "http://source.example/c/1",
         [this](long long b, long long p) { return sealedReply(defaultList(b, p), 902); }, false, 902, nullptr},
        {"another code", true, "http://source.example/c/1",
         [this](long long b, long long p) { return sealedReply(defaultList(b, p), 500); }, false, 500, nullptr},
        {"a reply past the size cap", true, "http://source.example/c/1",
         [this](long long b, long long p) {
             // A good reply padded with white space past the cap: it would read, were it kept whole.
             ServerReply endless = sealedReply(defaultList(b, p));
             // The padding alone is as long as the cap, so together with the sealed reply before
             // it the body is certain to exceed it.
             endless.body.append(DUrlsTask::kMaxReplyBytes, ' ');
             endless.chunked = true;
             return endless;
         },
         false, std::nullopt, nullptr},
        {"not JSON", true, "http://source.example/c/1", [](long long, long long) { return ServerReply::text("<html>busy</html>"); },
         false, std::nullopt, nullptr},
        {"a JSON list", true, "http://source.example/c/1", [](long long, long long) { return ServerReply::json(Value::array({1, 2})); },
         false, std::nullopt, nullptr},
        {"info that does not open", true, "http://source.example/c/1",
         [](long long, long long) { return ServerReply::json({{"code", 200}, {"info", "not-an-envelope"}}); }, false, 200, nullptr},
        {"info that opens to an object", true, "http://source.example/c/1",
         [](long long, long long) { return sealedReply({{"imgurl", "x"}}); }, false, 200, nullptr},
        {"entry without referer", true, "http://source.example/c/1",
         [this](long long, long long) { return sealedReply(Value::array({{{"imgurl", pictureUrl("plain")}}})); }, true, 200,
         [](const DUrlsTask& task, const ListRequest&) {
             const auto* pages = task.outputValue<std::vector<DPageModel>>(DUrlsTask::kOutputPages);
             ASSERT_TRUE(pages);
             ASSERT_EQ(pages->size(), 1u);
             // A missing referer must arrive as an empty string, not as an absent value, which
             // would show as "?".
             EXPECT_EQ((*pages)[0].referUrl.value_or("?"), "");
         }},
        {"chapter address with & and /", true, "http://src.example/a&b/c?d=1", nullptr, true, 200,
         [](const DUrlsTask&, const ListRequest& seen) {
             // The address stays percent-encoded inside the opened body, separators included: &
             // becomes %26 and / becomes %2F.
             EXPECT_EQ(seen.body.value("parturl", ""), "http%3A%2F%2Fsrc.example%2Fa%26b%2Fc%3Fd%3D1");
         }},
        {"no token", false, "http://source.example/c/1", nullptr, true, 200,
         [](const DUrlsTask&, const ListRequest& seen) { EXPECT_EQ(seen.query.count("token"), 0u); }},
    };
    long long part = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Raised before use, so the first case runs as part 101.
        ++part;
        {
            // The inner block releases the lock before the task is pushed, so it is not held while
            // the test waits for the reply.
            std::lock_guard lock(mutex);
            listReply = c.reply;
        }
        holdSealedChannel(c.token);
        auto task = listTask(7, part, c.partUrl, "v9");
        // Posts pile up over the cases, so the wait is for one more than there were before this
        // push.
        const std::size_t before = posted.size();
        ASSERT_TRUE(M2SessionModule::getInstance().pushTask(task));
        ASSERT_TRUE(waitForPosts(before + 1));
        EXPECT_EQ(posted.back().task, task);
        EXPECT_EQ(posted.back().name, c.accepted ? M2SessionModule::kNotifySuccess : M2SessionModule::kNotifyFail);
        const long long* code = task->outputValue<long long>(DUrlsTask::kOutputCode);
        EXPECT_EQ(code ? std::optional<long long>(*code) : std::nullopt, c.code);
        if (!c.accepted) {
            // A refused reply leaves no pages on the task, even when its list was good, as with
            // codes 901 and 902.
            EXPECT_FALSE(task->outputValue<std::vector<DPageModel>>(DUrlsTask::kOutputPages));
        }

        ASSERT_FALSE(seenLists().empty());
        const auto seen = seenLists().back();
        ASSERT_TRUE(seen.body.is_object()) << "the server could not open the sealed body";
        EXPECT_EQ(seen.contentType, "application/x-www-form-urlencoded");
        EXPECT_EQ(seen.body.value("bookid", ""), "7");
        EXPECT_EQ(seen.body.value("partid", ""), std::to_string(part));
        EXPECT_EQ(seen.body.value("partversion", ""), "v9");
        if (c.token) {
            EXPECT_EQ(seen.query.count("token") ? seen.query.at("token") : "", kToken);
        }
        EXPECT_EQ(seen.query.count("channelId"), 1u);
        if (c.check) c.check(*task, seen);
    }
}

TEST_F(DownloadTaskTest, APageListRequestIsSealedWithTheChannelHeldWhenItWasMade) {
    // The body is sealed and the token placed in the query here, so the changes below must not
    // reach this request.
    auto task = listTask(7, 300);
    // The key and the token change before the task is handed over: the request keeps the old ones.
    EXPECT_TRUE(CacheManager::cacheObject(Value("another-key-4567"), EncryptionManager::kAESKeyCacheKey));
    EXPECT_TRUE(CacheManager::cacheObject(Value("a-later-token"), EncryptionManager::kTokenCacheKey));
    ASSERT_TRUE(M2SessionModule::getInstance().pushTask(task));
    holdSealedChannel(true);  // the reply is opened with the key held when it arrives
    ASSERT_TRUE(waitForPosts(1));
    EXPECT_EQ(posted.back().name, M2SessionModule::kNotifySuccess);
    ASSERT_EQ(seenLists().size(), 1u);
    const auto seen = seenLists().back();
    // A body sealed with the replacement key would not open on the server and would not be an
    // object.
    ASSERT_TRUE(seen.body.is_object()) << "the body was sealed with the key held at hand-over";
    EXPECT_EQ(seen.body.value("partid", ""), "300");
    EXPECT_EQ(seen.query.count("token") ? seen.query.at("token") : "", kToken);
}

TEST_F(DownloadTaskTest, RequestsCarryTheirMethodTimeLimitAndSizeCap) {
    struct Case {
        const char* name;
        std::shared_ptr<DTask> task;
        const char* method;
        double timeout;
        std::size_t cap;
    };
    const Case cases[] = {
        {"page list", listTask(7, 301), "POST", 90.0, 4u * 1024u * 1024u},
        {"page picture", pageTask(pictureUrl("good"), 7, 301, "0"), "GET", 60.0, 20u * 1024u * 1024u},
    };
    auto& module = M2SessionModule::getInstance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(module.pushTask(c.task));
        // Looked up straight after the push, before the test waits for any result.
        auto transfer = module.sessionTaskForNetworkTask(c.task);
        ASSERT_TRUE(transfer);
        EXPECT_EQ(transfer->originalRequest().method, c.method);
        EXPECT_EQ(transfer->originalRequest().timeoutSeconds, c.timeout);
        // The caps are in bytes: 4194304 for a page list and 20971520 for a picture.
        EXPECT_EQ(transfer->originalRequest().maxResponseBytes, c.cap);
    }
    // Lets both transfers end before the test does; their results do not matter here.
    ASSERT_TRUE(waitForPosts(2));
}

TEST_F(DownloadTaskTest, PageTaskKeepsWholePicturesAndLogsRefusedOnes) {
    setPicture("html", ServerReply::text(kHtmlPage));
    auto good = pageTask(pictureUrl("good"), 7, 8, "1", "");
    auto html = pageTask(pictureUrl("html"), 7, 8, "2", "http://ref.example/8");
    ASSERT_TRUE(M2SessionModule::getInstance().pushTask(good));
    ASSERT_TRUE(M2SessionModule::getInstance().pushTask(html));
    ASSERT_TRUE(waitForPosts(2));
    // The two downloads may end in either order, so posts are matched by task and not by position.
    for (const auto& p : posted) {
        if (p.task == good) {
            EXPECT_EQ(p.name, M2SessionModule::kNotifySuccess);
            const auto* bytes = good->outputValue<std::string>(DPageTask::kOutputResponseData);
            ASSERT_TRUE(bytes);
            EXPECT_EQ(*bytes, pngPage(4));  // the route's picture for a four-letter name
        } else {
            EXPECT_EQ(p.task, html);
            EXPECT_EQ(p.name, M2SessionModule::kNotifyFail);
            EXPECT_FALSE(html->outputValue<std::string>(DPageTask::kOutputResponseData));
        }
    }
    // The page without a referer sends no "Referer" header; the other sends its own.
    for (const auto& request : seenPictures()) {
        EXPECT_EQ(request.header("Referer"), request.param("p") == "html" ? "http://ref.example/8" : "");
    }
    // The log has to be idle before it is read, or the line may not be stored yet.
    LoggerManager::waitUntilIdle();
    bool logged = false;
    for (const auto& log : LoggerManager::storedLogs()) {
        // The text must match exactly, including the full-width colon after pageID where the other
        // two are plain.
        logged |= log->message.find("漫画页下载失败——bookId: 7 partID: 8 pageID：2") != std::string::npos;
    }
    EXPECT_TRUE(logged);
    const auto events = platform::AnalyticsSDK::recordedEvents();
    // One event for two tasks: the refused page records it and the good one adds none.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].eventId, M2SessionModule::kAnalyticsEvent);
    EXPECT_EQ(events[0].label.value_or(""), M2SessionModule::kDataErrorLabel);
}

}  // namespace
