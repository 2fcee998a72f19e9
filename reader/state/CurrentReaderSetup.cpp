#include "reader/state/CurrentReaderSetup.h"

#include "core/util/SettingsKeys.h"
#include "core/util/Tool.h"

void CurrentReaderSetup::setIsRightHand(bool value) {
    isRightHand_ = value;
    Tool::setUserDefaultsWithKey(kUserDefaultsKey_isRightHand, value);
}

void CurrentReaderSetup::setIsPortrait(bool value) {
    isPortrait_ = value;
    Tool::setUserDefaultsWithKey(kUserDefaultsKey_isPortrait, value);
}
