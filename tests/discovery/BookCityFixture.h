#pragma once
// The book-city pages against the stand-in server: the specials fixture with the advertisement
// groups answered per group id (entries, an empty list, a failure or a raw "adlistjson"), native
// ads and their random pick scripted, and the screen size and device reset after each test.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/net/AdvertiseItem.h"
#include "discovery/bookcity/BookCityScreens.h"
#include "frame/TabScreens.h"
#include "frame/GDTAdManager.h"
#include "platform/device/Screen.h"
#include "platform/sdk/AnalyticsSDK.h"
#include "platform/sdk/NativeAdLoader.h"
#include "tests/discovery/SpecialsFixture.h"
#include "tools/apiserver/ApiReply.h"
#include "tests/support/RefusingPort.h"

namespace bookcitytest {

using platform::Value;

constexpr const char* kAdPath = "/comic/getproad";
constexpr const char* kSpecialsPath = specialstest::kSpecialsPath;

class BookCityFixture : public specialstest::SpecialsFixture {
protected:
    void SetUp() override {
        SpecialsFixture::SetUp();
        registerBookCityScreens();
        auto replies = replies_;
        server.registerPlainAction("getproad", [replies](const apiserver::ApiRequest& request) {
            std::lock_guard lock(replies->mutex);
            auto found = replies->byGroup.find(request.param("adgroupid"));
            if (found == replies->byGroup.end()) return apiserver::ApiReply::ok(Value{{"adlistjson", "[]"}});
            if (found->second.failed) return apiserver::ApiReply::failure(500, "服务器繁忙");
            return apiserver::ApiReply::ok(found->second.info);
        });
    }
    void TearDown() override {
        platform::NativeAdLoader::resetForTesting();
        GDTAdManager::setRandomSourceForTesting({});
        platform::AnalyticsSDK::resetForTesting();
        TabScreens::resetForTesting();
        SpecialsFixture::TearDown();
        platform::Screen::reset();
    }

    // The group answers these entries (as the JSON text the server sends).
    void scriptGroup(const std::string& group, const Value& entries) {
        scriptGroupInfo(group, Value{{"adlistjson", entries.dump()}});
    }
    void scriptGroupInfo(const std::string& group, const Value& info) {
        std::lock_guard lock(replies_->mutex);
        replies_->byGroup[group] = {false, info};
    }
    void failGroup(const std::string& group) {
        std::lock_guard lock(replies_->mutex);
        replies_->byGroup[group] = {true, Value()};
    }
    // The getproad requests of a group so far.
    int groupRequests(const std::string& group) {
        int n = 0;
        for (const auto& request : server.script().requests(kAdPath)) n += request.param("adgroupid") == group ? 1 : 0;
        return n;
    }

    // One advertisement entry as the server lists it.
    static Value ad(const std::string& id, const std::string& title, const Value& width = 300, const Value& height = 150,
                    const std::string& argument = "1", const Value& method = 4) {
        return Value{{"id", id},         {"title", title},          {"name", title},
                     {"imageurl", testsupport::unreachableAddress(id + ".png")}, {"width", width},
                     {"height", height}, {"targetargument", argument}, {"targetmethod", method}};
    }
    static std::vector<std::shared_ptr<AdvertiseItem>> items(const Value& entries) {
        std::vector<std::shared_ptr<AdvertiseItem>> out;
        for (const auto& entry : entries) out.push_back(AdvertiseItem::initWithJsonExcludeKeyWord(entry));
        return out;
    }
    static Value archived(const Value& entries) { return archiveModels(items(entries)); }
    static std::vector<std::string> titles(const std::vector<std::shared_ptr<AdvertiseItem>>& list) {
        std::vector<std::string> out;
        for (const auto& item : list) out.push_back(item ? item->title : "<none>");
        return out;
    }
    static std::vector<std::string> cachedTitles(const std::optional<Value>& entry) {
        if (!entry) return {};
        return titles(unarchiveModels<AdvertiseItem>(*entry));
    }

    // Native ads "原生0".. with descriptions "描述0".. for every placement; the pick is `pick`.
    static void scriptNativeAds(int count, std::uint32_t pick) {
        std::vector<Value> ads;
        for (int i = 0; i < count; ++i)
            ads.push_back({{"title", "原生" + std::to_string(i)}, {"desc", "描述" + std::to_string(i)},
                           {"img", testsupport::unreachableAddress(std::to_string(i) + ".png")}});
        platform::NativeAdLoader::setAnswer("", {ads, std::nullopt});
        GDTAdManager::setRandomSourceForTesting([pick] { return pick; });
    }

    // The phone or tablet the next screens are built for.
    static void useDevice(const std::string& model, double width, double height) {
        platform::Device::setModel(model);
        platform::Screen::setBounds(width, height);
    }

private:
    struct Reply {
        bool failed = false;
        Value info;
    };
    struct Replies {
        std::mutex mutex;
        std::map<std::string, Reply> byGroup;
    };
    std::shared_ptr<Replies> replies_ = std::make_shared<Replies>();
};

}  // namespace bookcitytest
