/*
 * Reads the app's version from the bundle's information list as optional text.
 */
#include "core/util/COAppTool.h"

#include "core/util/ValuePath.h"
#include "platform/foundation/Bundle.h"

std::optional<std::string> COAppTool::appVersionName() {
    return textOfValue(platform::Bundle::objectForInfoDictionaryKey("CFBundleShortVersionString"));
}
