// The reading screen's network check, back swipe and bullet comments of the current page.
#include "core/net/NetworkService.h"
#include "core/util/CLMsgBox.h"
#include "core/util/Tool.h"
#include "core/util/ValuePath.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Application.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/NavigationController.h"
#include "reader/danmaku/DanMaKuHelper.h"
#include "reader/danmaku/DanmuInfoButton.h"
#include "reader/screen/DevavevReaderVC.h"
#include "reader/state/CurrentBookReadManager.h"
#include "reader/views/BookReaderInfoView.h"

namespace ui = platform::ui;

namespace {

// Codes 1 to 3 count as mobile data; 0, which refreshNetworkStatus also uses as the previous kind
// when there is no setupInfo, does not.
bool isMobileData(long long type) { return type == 1 || type == 2 || type == 3; }

// A page id as the platform reads a number from a text: leading digits, 0 when there are none.
long long pageIdNumber(const std::optional<platform::Value>& entry) {
    return entry ? longValue(*entry, "pageid") : 0;
}

}  // namespace

// Compares the stored network kind with a fresh reading and shows the message only when the code
// has changed to a mobile one. A stored 1 and a new 1 stay silent; a stored 1 and a new 2 show it
// again, because the codes differ.
void DevavevReaderVC::refreshNetworkStatus() {
    // The status bar belongs to the whole application, so a screen that has gone must not toggle
    // it.
    if (didDisappear) return;
    auto& application = ui::Application::shared();
    // The network kind is read from the status bar, so the bar shows around the reading.
    application.setStatusBarHidden(false);
    refreshReaderBookInfo();
    // Taken before setNetType below overwrites it; read later, it would equal the new value and no
    // change would be noticed.
    const long long previous = setupInfo ? setupInfo->netType : 0;
    const long long current = Tool::getNetWorkType();
    application.setStatusBarHidden(true);
    if (setupInfo) setupInfo->setNetType(current);
    if (current != previous && isMobileData(current))
        CLMsgBox::sharedInstance().showHUDTextOnly(kCellularMessage, kNetworkMessageDuration, view());
}

void DevavevReaderVC::followNetworkChanges() {
    auto& reachability = platform::net::Reachability::shared();
    reachability.startNotifier();
    // A weak reference, so that the registered callback does not keep the screen alive.
    std::weak_ptr<DevavevReaderVC> weak = std::static_pointer_cast<DevavevReaderVC>(shared_from_this());
    networkObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
        platform::net::Reachability::kReachabilityChangedNotification, [weak](const platform::Notification&) {
            if (auto s = weak.lock()) s->refreshReaderBookInfo();
        });
}

// The recognizer belongs to the navigation controller, so the setting outlives this call and holds
// for the other screens on its stack until closeSliderPopFunction reverses it.
void DevavevReaderVC::openSliderPopFunction() {
    if (auto nav = navigationController()) nav->interactivePopGestureRecognizer()->setEnabled(true);
}

void DevavevReaderVC::closeSliderPopFunction() {
    if (auto nav = navigationController()) nav->interactivePopGestureRecognizer()->setEnabled(false);
}

void DevavevReaderVC::refreshDanmu() {
    if (!setupInfo || !setupInfo->isOpenDanmuSystem() || !Tool::isOpenDanMu() || !setupInfo->isPortrait()) return;
    auto& m = CurrentBookReadManager::shareCurrentBookReadManager();
    const auto entry = m.getDanmuInfoWithIndxPath(endDeceleIndexPath);
    const std::optional<std::string> pageId = entry ? strValue(*entry, "pageid") : std::nullopt;
    if (pageId.value_or("").empty() && danmuInfoButton) danmuInfoButton->stopAnimatingWithDanmuNum(0);
    const bool referer = entry && !strValue(*entry, "referer").value_or("").empty();
    // Kept by value in the callback: endDeceleIndexPath may move before the reply comes. If 812
    // was sent and the reader is then on 813, the reply is dropped. Without an entry both sides
    // are 0 and match.
    const long long sent = pageIdNumber(entry);

    std::weak_ptr<DevavevReaderVC> weak = std::static_pointer_cast<DevavevReaderVC>(shared_from_this());
    NetworkService::getComicPageDanKuMaDiscussListWithPageDanKuMaId(
        pageId, std::string(referer ? "1" : "0"),
        [weak, sent](const platform::Value& result, const std::optional<std::string>&) {
            auto self = weak.lock();
            if (!self) return;
            // A reply for a page the reader has left is dropped.
            const auto now = CurrentBookReadManager::shareCurrentBookReadManager().getDanmuInfoWithIndxPath(
                self->endDeceleIndexPath);
            if (pageIdNumber(now) != sent) return;
            // A reply that is not an array counts as no comments, so the button still stops
            // animating and shows 0.
            const long count = result.is_array() ? static_cast<long>(result.size()) : 0;
            if (self->danmuInfoButton) self->danmuInfoButton->stopAnimatingWithDanmuNum(count);
            if (self->danMaKuHelper) self->danMaKuHelper->showDanMaKuWithInfoArry(result);
        });
}
