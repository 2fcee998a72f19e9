/*
 * Answers ad loads from configured results and keeps a record of loads, exposures and clicks.
 * loadAd picks its answer when it is called, then posts a job to the main loop that builds the ad
 * records and tells the delegate. All loaders share the answers and records under one mutex, which
 * is released before a delegate is called. An answer must therefore be set before the load it is
 * meant for.
 */
#include "platform/sdk/NativeAdLoader.h"

#include <algorithm>
#include <mutex>

#include "platform/runtime/MainLoop.h"

namespace platform {
namespace {

struct AdState {
    std::mutex mutex;
    std::map<std::string, NativeAdLoader::Answer> answers;
    std::vector<NativeAdLoader::LoadRequest> loads;
    std::vector<NativeAdLoader::Report> reports;
};

AdState& adState() {
    static AdState s;
    return s;
}

}  // namespace

std::shared_ptr<NativeAdLoader> NativeAdLoader::create(const std::string& appId, const std::string& placementId) {
    return std::make_shared<NativeAdLoader>(appId, placementId);
}

NativeAdLoader::NativeAdLoader(std::string appId, std::string placementId)
    : appId_(std::move(appId)), placementId_(std::move(placementId)) {}

void NativeAdLoader::loadAd(int count) {
    // A count of 50 becomes 30 and a count of -2 becomes 0.
    int wanted = std::clamp(count, 0, kMaxAdsPerLoad);
    Answer answer{{}, std::string("no fill")};
    {
        auto& s = adState();
        std::lock_guard lock(s.mutex);
        // Notes the count as asked, before clamping, so a request for 50 shows as 50.
        s.loads.push_back({appId_, placementId_, count});
        auto it = s.answers.find(placementId_);
        if (it == s.answers.end()) it = s.answers.find("");
        if (it != s.answers.end()) answer = it->second;
    }
    // Needs the loader to be owned by a shared_ptr, as create arranges; otherwise shared_from_this
    // throws.
    std::weak_ptr<NativeAdLoader> weak = shared_from_this();
    MainLoop::instance().post([weak, wanted, answer = std::move(answer)] {
        auto self = weak.lock();
        if (!self) return;
        // Looked up at delivery, so a delegate set after loadAd was called still gets the result.
        auto delegate = self->delegate_.lock();
        if (!delegate) return;
        // A failure text wins even if the answer also lists ads.
        if (answer.failure) {
            delegate->nativeAdFailToLoad(*answer.failure);
            return;
        }
        std::vector<std::shared_ptr<NativeAdRecord>> batch;
        for (const auto& properties : answer.ads) {
            // With 5 ads and 3 wanted, the first 3 are sent. Too few ads, or none, still count as
            // a success.
            if (static_cast<int>(batch.size()) >= wanted) break;
            batch.push_back(std::make_shared<NativeAdRecord>(properties));
        }
        delegate->nativeAdSuccessToLoad(batch);
    });
}

void NativeAdLoader::attachAd(const std::shared_ptr<NativeAdRecord>& record, const std::shared_ptr<platform::ui::View>& view) {
    if (!record) return;
    auto& s = adState();
    std::lock_guard lock(s.mutex);
    // The record is kept alive by the report until the reset, but the view is held weakly and may
    // be gone when the report is read.
    s.reports.push_back({Report::Kind::Exposure, placementId_, record, view});
}

void NativeAdLoader::clickAd(const std::shared_ptr<NativeAdRecord>& record) {
    if (!record) return;
    {
        auto& s = adState();
        std::lock_guard lock(s.mutex);
        s.reports.push_back({Report::Kind::Click, placementId_, record, {}});
    }
    // Runs directly on the caller's thread with the mutex free, so the delegate may start another
    // load from here.
    if (auto delegate = delegate_.lock()) delegate->nativeAdWillPresentScreen();
}

void NativeAdLoader::setAnswer(const std::string& placementId, Answer answer) {
    auto& s = adState();
    std::lock_guard lock(s.mutex);
    s.answers[placementId] = std::move(answer);
}

std::vector<NativeAdLoader::LoadRequest> NativeAdLoader::loadRequests() {
    auto& s = adState();
    std::lock_guard lock(s.mutex);
    return s.loads;
}

std::vector<NativeAdLoader::Report> NativeAdLoader::reports() {
    auto& s = adState();
    std::lock_guard lock(s.mutex);
    return s.reports;
}

void NativeAdLoader::resetForTesting() {
    auto& s = adState();
    std::lock_guard lock(s.mutex);
    // Loads already posted hold their own copy of the answer and still deliver it.
    s.answers.clear();
    s.loads.clear();
    s.reports.clear();
}

}  // namespace platform
