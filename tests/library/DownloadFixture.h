#pragma once
// Download tasks and the transfer module against the stand-in server on loopback: the sealed
// channel's key, vector and token held on both sides, a page-list route that opens the task's
// sealed body and answers with a list of pages (or what a test scripts), and a picture route that
// serves PNG pages (or what a test scripts).
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/log/LoggerManager.h"
#include "core/net/EncryptionManager.h"
#include "core/net/NetServiceHosts.h"
#include "core/store/CacheManager.h"
#include "library/download/DPageTask.h"
#include "library/download/DUrlsTask.h"
#include "library/download/M2SessionModule.h"
#include "platform/device/StatusBar.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/sdk/AnalyticsSDK.h"
#include "platform/ui/Application.h"
#include "tests/core/net/ServiceAddresses.h"
#include "tests/support/Replies.h"
#include "tests/support/TestEnvironment.h"
#include "tools/apiserver/ApiServer.h"
#include "tools/apiserver/SealedEnvelope.h"

namespace downloadtest {

using platform::Value;

inline std::string pngPage(int seed) {
    platform::GraphicsContext ctx({12, 18}, false, 1.0);
    ctx.fillRect({0, 0, 12, 18}, platform::Color::rgb((seed * 40) % 255, 90, 160));
    return platform::ImageCodec::encodePNG(ctx.image()).value_or("");
}

inline const std::string kHtmlPage = "<!DOCTYPE html><html><body><h1>502 Bad Gateway</h1></body></html>";

// What the page-list route opened of one request.
struct ListRequest {
    std::string contentType;
    std::map<std::string, std::string> query;
    Value body;  // the opened body; null when it did not open
};

class DownloadFixture : public testsupport::PlatformTest {
protected:
    static constexpr const char* kKey = "K1234567890abcde";
    static constexpr const char* kIv = "I1234567890abcde";
    static constexpr const char* kToken = "download-device-token";

    // False for tests against the stand-in's own page lists.
    virtual bool scriptsPageLists() const { return true; }

    void SetUp() override {
        PlatformTest::SetUp();
        platform::StatusBar::reset();
        platform::AnalyticsSDK::resetForTesting();
        LoggerManager::resetForTesting();
        M2SessionModule::resetForTesting();
        if (scriptsPageLists()) {
            server.actions().addRoute("POST", "/comic_v2/comicsread_v3", [this](const apiserver::ApiRequest& r) {
                return answerList(r);
            });
        }
        server.actions().addRoute("GET", "/pics/page.png", [this](const apiserver::ApiRequest& r) {
            return answerPicture(r);
        });
        ASSERT_TRUE(server.start(0));
        ASSERT_TRUE(NetServiceHosts::writeOverlay(nettest::servicesAt(server.baseUrl())));
        holdSealedChannel(true);
        observe(M2SessionModule::kNotifySuccess);
        observe(M2SessionModule::kNotifyFail);
    }
    void TearDown() override {
        observers.clear();
        M2SessionModule::resetForTesting();
        server.stop();
        LoggerManager::resetForTesting();
        platform::AnalyticsSDK::resetForTesting();
        EncryptionManager::resetForTesting();
        platform::ui::Application::shared().becomeActive();
        PlatformTest::TearDown();
    }

    // Puts the key, vector and (with `token`) the token in the object cache.
    static void holdSealedChannel(bool token) {
        EXPECT_TRUE(CacheManager::cacheObject(Value(kKey), EncryptionManager::kAESKeyCacheKey));
        EXPECT_TRUE(CacheManager::cacheObject(Value(kIv), EncryptionManager::kAESIVCacheKey));
        if (token) EXPECT_TRUE(CacheManager::cacheObject(Value(kToken), EncryptionManager::kTokenCacheKey));
        else EXPECT_TRUE(CacheManager::deleteObjectForKey(EncryptionManager::kTokenCacheKey));
    }

    std::string pictureUrl(const std::string& name) const { return server.baseUrl() + "pics/page.png?p=" + name; }

    // The list the route answers for a chapter unless a test scripted another: three pages.
    Value defaultList(long long book, long long part) const {
        Value list = Value::array();
        for (int i = 0; i < 3; ++i) {
            const std::string name = std::to_string(book) + "_" + std::to_string(part) + "_" + std::to_string(i);
            list.push_back({{"imgurl", pictureUrl(name)}, {"referer", "http://ref.example/" + std::to_string(part)}});
        }
        return list;
    }
    static apiserver::ServerReply sealedReply(const Value& info, int code = 200) {
        Value envelope = {{"code", code}, {"code_msg", code == 200 ? "成功" : "失败"}};
        envelope["info"] = apiserver::SealedEnvelope::seal(info.dump(), kKey, kIv);
        return apiserver::ServerReply::json(envelope);
    }

    apiserver::ServerReply answerList(const apiserver::ApiRequest& request) {
        ListRequest seen{request.header("Content-Type"), request.query, Value()};
        if (auto plain = apiserver::SealedEnvelope::openRequestBody(request.rawBody, kKey, kIv)) {
            Value body = Value::parse(*plain, nullptr, false);
            if (body.is_object()) seen.body = std::move(body);
        }
        const long long book = seen.body.is_object() ? std::atoll(seen.body.value("bookid", "0").c_str()) : 0;
        const long long part = seen.body.is_object() ? std::atoll(seen.body.value("partid", "0").c_str()) : 0;
        double hold = 0;
        std::function<apiserver::ServerReply(long long, long long)> scripted;
        {
            std::lock_guard lock(mutex);
            listRequests.push_back(seen);
            if (auto it = listHold.find(part); it != listHold.end()) hold = it->second;
            scripted = listReply;
        }
        if (hold > 0) std::this_thread::sleep_for(std::chrono::duration<double>(hold));
        if (scripted) return scripted(book, part);
        return sealedReply(defaultList(book, part));
    }

    apiserver::ServerReply answerPicture(const apiserver::ApiRequest& request) {
        const std::string name = request.param("p");
        std::lock_guard lock(mutex);
        pictureRequests.push_back(request);
        if (auto it = pictures.find(name); it != pictures.end()) return it->second;
        apiserver::ServerReply reply = apiserver::ServerReply::text(pngPage(static_cast<int>(name.size())));
        reply.contentType = "image/png";
        return reply;
    }

    void setPicture(const std::string& name, apiserver::ServerReply reply) {
        std::lock_guard lock(mutex);
        pictures[name] = std::move(reply);
    }

    static std::shared_ptr<DUrlsTask> listTask(long long book, long long part, const std::string& partUrl = "http://source.example/c/1",
                                               const std::string& version = "3") {
        return DUrlsTask::initWithInputInfo({{DUrlsTask::kInputBookID, std::to_string(book)},
                                             {DUrlsTask::kInputPartID, std::to_string(part)},
                                             {DUrlsTask::kInputPartUrl, partUrl},
                                             {DUrlsTask::kInputPartVersion, version}});
    }
    static std::shared_ptr<DPageTask> pageTask(const std::string& url, long long book, long long part,
                                               const std::string& page, const std::string& referer = "") {
        auto task = DPageTask::initWithUrlString(url);
        task->bookID = book;
        task->partID = part;
        task->pageID = page;
        task->refererUrl = std::make_shared<const std::string>(referer);
        return task;
    }

    // Every "M2NetworkTask_Notify_" notification, in order: its name and its task.
    struct Posted {
        std::string name;
        std::shared_ptr<DTask> task;
    };
    std::vector<Posted> posted;
    void observe(const char* name) {
        observers.push_back(platform::NotificationCenter::defaultCenter().addObserver(
            name, [this, name](const platform::Notification& n) {
                auto task = std::any_cast<std::shared_ptr<DTask>>(&n.object);
                posted.push_back({name, task ? *task : nullptr});
            }));
    }
    bool waitForPosts(std::size_t count, double seconds = 10) {
        return runUntil([&] { return posted.size() >= count; }, seconds);
    }
    // Runs the main loop for a while, so that work already posted runs, and on until every request
    // and background transfer sent by then has been answered and its result handed over (bounded):
    // what a test then counts holds everything sent in that time, however long a loaded machine
    // takes to deliver it.
    static void settle(double seconds = 0.3) { testsupport::settleRepliesAndTransfers(seconds, kSettleBound); }
    static constexpr double kSettleBound = 20;

    std::vector<ListRequest> seenLists() {
        std::lock_guard lock(mutex);
        return listRequests;
    }
    std::vector<apiserver::ApiRequest> seenPictures() {
        std::lock_guard lock(mutex);
        return pictureRequests;
    }

    apiserver::ApiServer server;
    std::mutex mutex;
    std::vector<ListRequest> listRequests;
    std::vector<apiserver::ApiRequest> pictureRequests;
    std::map<long long, double> listHold;  // seconds the route keeps a chapter's request
    std::function<apiserver::ServerReply(long long, long long)> listReply;
    std::map<std::string, apiserver::ServerReply> pictures;
    std::vector<std::unique_ptr<platform::NotificationCenter::Token>> observers;
};

}  // namespace downloadtest
