#pragma once
// Stand-in of the native-advertisement SDK: a loader per placement that loads a batch of native ads
// (at most 30 a request) and reports exposures and clicks of its records. What a load brings is
// configuration that tests and the program entry set per placement.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/sdk/NativeAdRecord.h"

namespace platform::ui {
class View;
class ViewController;
}  // namespace platform::ui

namespace platform {

// What a loader tells its delegate, on the main loop.
class NativeAdDelegate {
public:
    virtual ~NativeAdDelegate() = default;
    virtual void nativeAdSuccessToLoad(const std::vector<std::shared_ptr<NativeAdRecord>>& nativeAdDataArray) = 0;
    virtual void nativeAdFailToLoad(const std::string& error) = 0;
    virtual void nativeAdWillPresentScreen() {}
    virtual void nativeAdApplicationWillEnterBackground() {}
};

class NativeAdLoader : public std::enable_shared_from_this<NativeAdLoader> {
public:
    static constexpr int kMaxAdsPerLoad = 30;

    // What a load of a placement brings: the ads' property dictionaries, or a failure text.
    struct Answer {
        std::vector<Value> ads;
        std::optional<std::string> failure;
    };
    struct Report {
        enum class Kind { Exposure, Click };
        Kind kind = Kind::Exposure;
        std::string placementId;
        std::shared_ptr<NativeAdRecord> record;
        std::weak_ptr<platform::ui::View> view;  // the view of an exposure
    };
    struct LoadRequest {
        std::string appId;
        std::string placementId;
        int count = 0;
    };

    static std::shared_ptr<NativeAdLoader> create(const std::string& appId, const std::string& placementId);
    NativeAdLoader(std::string appId, std::string placementId);

    const std::string& appId() const { return appId_; }
    const std::string& placementId() const { return placementId_; }
    void setDelegate(std::weak_ptr<NativeAdDelegate> delegate) { delegate_ = std::move(delegate); }
    // The screen from which ad landing pages are presented.
    void setController(std::weak_ptr<platform::ui::ViewController> controller) { controller_ = std::move(controller); }
    std::shared_ptr<platform::ui::ViewController> controller() const { return controller_.lock(); }

    // Starts a load of up to `count` ads (at most 30); the batch or the failure reaches the delegate
    // on the main loop, unless the loader is gone by then.
    void loadAd(int count);
    // Reports that the record is being shown in the view.
    void attachAd(const std::shared_ptr<NativeAdRecord>& record, const std::shared_ptr<platform::ui::View>& view);
    // Reports the click and opens the ad's landing page from the controller.
    void clickAd(const std::shared_ptr<NativeAdRecord>& record);

    // --- configuration and records (tests and the program entry) ---
    // The answer for a placement; the empty placement id sets the answer of every other placement.
    // Without any answer a load fails with "no fill".
    static void setAnswer(const std::string& placementId, Answer answer);
    static std::vector<LoadRequest> loadRequests();
    static std::vector<Report> reports();
    static void resetForTesting();

private:
    std::string appId_;
    std::string placementId_;
    std::weak_ptr<NativeAdDelegate> delegate_;
    std::weak_ptr<platform::ui::ViewController> controller_;
};

}  // namespace platform
