/*
 * Decides when to ask for a store rating and keeps the count behind that decision.
 * showAPPScoreAlert asks needShowScoreAlert, which counts and decides in one step, so calling it
 * merely to look also changes the record. The answer arrives in
 * AppDelegate::alertViewClickedButtonAtIndex, which comes back to openItunesStoreWebView or
 * ignoreAPPScoreAlert. All state sits in one settings record tied to the app version.
 */
#include "frame/AppHelper.h"

#include "core/net/NetHTTPServer.h"
#include "core/util/CommonFunctions.h"
#include "core/util/SystemInfo.h"
#include "core/util/ValuePath.h"
#include "frame/AppDelegate.h"
#include "frame/ServiceKeys.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Value.h"
#include "platform/runtime/Clock.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"

namespace {
std::optional<platform::Value> record() {
    return platform::UserDefaults::standard().objectForKey(AppHelper::kScoreRecordKey);
}
void storeRecord(const platform::Value& value) {
    auto& defaults = platform::UserDefaults::standard();
    // A record not kept only lets the rating prompt come again, as for a person never asked.
    (void)defaults.setObject(AppHelper::kScoreRecordKey, value);
    defaults.synchronize();
}
}  // namespace

std::string AppHelper::currentVersion() { return SystemInfo::sharedInstance().applicationVersion().value_or(""); }

void AppHelper::showAPPScoreAlert() {
    if (!NetHTTPServer::isWIFI()) return;
    if (!checkShowAppscore()) return;
    std::weak_ptr<platform::ui::AlertViewDelegate> delegate = currentAppDelegate();
    // No cancel button is passed, so the three answers have indexes 0 to 2, as the delegate
    // expects.
    auto alert = platform::ui::AlertView::create("", kScoreMessage, delegate, std::nullopt,
                                                 {"很赞，赏5星好评", "凑合，随便给几星", "以后再说"});
    alert->setTag(AppDelegate::kScoreAlertTag);
    alert->show();
}

bool AppHelper::needShowScoreAlert() {
    auto stored = record();
    if (stored && stored->is_object() &&
        compareVersionString(strValue(*stored, "version", "0"), currentVersion()) == ComparisonResult::Same) {
        if (intValue(*stored, "never") == 1) return false;
        const long long ignoreNum = intValue(*stored, "ignoreNum");
        // Returns before counting, so after three put-offs the record stays as it is until the
        // version changes.
        if (ignoreNum > 2) return false;
        const long long launchNum = intValue(*stored, "launchNum") + 1;
        saveScoreData(0, launchNum, ignoreNum);
        // A stored 9 becomes 10 and is due; a stored 10 becomes 11 and is not.
        return launchNum % 10 == 0;
    }
    // No record, a malformed one or one of another version starts over at launch 1, so an update
    // also clears earlier put-offs.
    saveScoreData(0, 1, 0);
    return false;
}

void AppHelper::saveScoreData(long long never, long long launchNum, long long ignoreNum) {
    // Replaces the whole record, so a "date" written by ignoreAPPScoreAlert is gone after the next
    // counted launch.
    storeRecord(platform::Value{{"never", never},
                                {"version", currentVersion()},
                                {"launchNum", launchNum},
                                {"ignoreNum", ignoreNum}});
}

void AppHelper::ignoreAPPScoreAlert() {
    auto stored = record();
    long long ignoreNum = 1;
    long long launchNum = 1;
    if (stored && stored->is_object()) {
        // Put off at launch 10, the record holds launch 11 and one put-off, so the prompt returns
        // nine counted launches later, at 20.
        ignoreNum = intValue(*stored, "ignoreNum") + 1;
        launchNum = intValue(*stored, "launchNum") + 1;
    }
    storeRecord(platform::Value{{"never", 0},
                                {"version", currentVersion()},
                                {"date", platform::makeDateValue(platform::Clock::nowSeconds())},
                                {"ignoreNum", ignoreNum},
                                {"launchNum", launchNum}});
}

void AppHelper::openItunesStoreWebView() {
    platform::ui::Application::shared().openURL(ServiceKeys::text("appStore", "productPage"));
}
