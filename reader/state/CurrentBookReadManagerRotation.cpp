// The reading-state manager's rotation relay: while the landscape reader is shown, the device's
// turns to a landscape orientation reach the reading screen as the reader's new angle.
#include "platform/device/Device.h"
#include "reader/state/CurrentBookReadManager.h"
#include "reader/state/CurrentBookReaderManagerDelegate.h"

void CurrentBookReadManager::addLandscapeModeObserver() {
    orientationObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
        platform::Device::kOrientationDidChangeNotification,
        [](const platform::Notification&) { CurrentBookReadManager::shareCurrentBookReadManager().orientationChanged(); });
}

void CurrentBookReadManager::removeLandscapeModeObserver() { orientationObserver_.reset(); }

void CurrentBookReadManager::orientationChanged() {
    orientationChanged(static_cast<int>(platform::Device::orientation()));
}

void CurrentBookReadManager::orientationChanged(int orientation) {
    if (readerSetup_->isPortrait()) return;
    double angle = 0;
    if (orientation == static_cast<int>(platform::DeviceOrientation::LandscapeLeft)) {
        angle = CurrentReaderSetup::kHalfPi;
    } else if (orientation == static_cast<int>(platform::DeviceOrientation::LandscapeRight)) {
        angle = CurrentReaderSetup::kThreeHalvesPi;
    } else {
        return;
    }
    if (auto d = delegate.lock()) d->landscapeModeNeedToChangeWithRotation(angle);
}
