/*
 * The field is set before the store is asked, so a failed write costs only persistence, not the
 * value shown.
 */
#include "reader/state/CurrentReaderSetup.h"

#include "core/util/SettingsKeys.h"
#include "core/util/Tool.h"

bool CurrentReaderSetup::setIsRightHand(bool value) {
    isRightHand_ = value;
    return Tool::setUserDefaultsWithKey(kUserDefaultsKey_isRightHand, value);
}

bool CurrentReaderSetup::setIsPortrait(bool value) {
    isPortrait_ = value;
    return Tool::setUserDefaultsWithKey(kUserDefaultsKey_isPortrait, value);
}
