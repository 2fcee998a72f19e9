/*
 * Finds the address of each service from three sources: values set for the process, the resource
 * list, and for the API host an online parameter. A lookup tries the process values first and
 * falls through to the list when the key is absent or its text is not an http address. The API
 * base asks the online parameter before either of them. The process values sit behind one mutex,
 * while the overlay writer changes only the list's copy on disk.
 */
#include "core/net/NetServiceHosts.h"

#include "core/util/PListUtils.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/StoredFile.h"
#include "platform/sdk/AnalyticsSDK.h"

#include <mutex>

namespace {

// No map at all means the list alone decides; an empty map has the same effect, since no key is
// found in it.
struct Override {
    std::mutex mutex;
    std::optional<std::map<std::string, std::string>> values;
};

Override& processOverride() {
    static Override o;
    return o;
}

}  // namespace

void NetServiceHosts::setOverride(std::optional<std::map<std::string, std::string>> values) {
    auto& o = processOverride();
    std::lock_guard lock(o.mutex);
    o.values = std::move(values);
}

std::string NetServiceHosts::setting(const std::string& key) {
    {
        // The inner block ends the lock before the list is read and a line is logged, so other
        // threads don't wait for that work. The found text is copied out while the lock is still
        // held.
        auto& o = processOverride();
        std::lock_guard lock(o.mutex);
        if (o.values) {
            if (auto found = o.values->find(key); found != o.values->end() && isHttpAddress(found->second))
                return found->second;
        }
    }
    auto value = PListUtils::valueByPListName(kResourceName, key);
    if (!value || !value->is_string() || !isHttpAddress(value->get<std::string>())) {
        platform::Log::line(std::string("service address ") + key + " missing from " + kResourceName + ".plist");
        return {};
    }
    return value->get<std::string>();
}

std::string NetServiceHosts::apiHostBase() {
    // Stricter than setting(): the action path is appended directly, so an online value without
    // its final "/" is passed over.
    if (auto online = platform::AnalyticsSDK::getConfigParams(kOnlineApiHostKey); online && isUsableBase(*online)) {
        return *online;
    }
    return setting(kApiBase);
}

bool NetServiceHosts::isHttpAddress(const std::string& address) {
    std::size_t schemeLength = 0;
    if (address.starts_with("http://")) schemeLength = 7;
    else if (address.starts_with("https://")) schemeLength = 8;
    else return false;
    if (address.size() <= schemeLength || address[schemeLength] == '/') return false;
    for (unsigned char c : address) {
        if (c <= 0x20 || c >= 0x7F) return false;
    }
    return true;
}

// The map fits both setOverride and writeOverlay.
std::map<std::string, std::string> NetServiceHosts::everyServiceAt(const std::string& base) {
    return {
        {kApiBase, base},
        {kApiTestBase, base},
        {kApiTestAuthorBase, base},
        {kKeyServiceBase, base},
        {kKeyServiceTestBase, base},
        {kCellularProbeURL, base},
        {kPicUploadBase, base},
        {kPicUploadTestBase, base},
    };
}

// isHttpAddress refuses the empty text, so back() is reached only with at least one character.
bool NetServiceHosts::isUsableBase(const std::string& base) { return isHttpAddress(base) && base.back() == '/'; }

bool NetServiceHosts::writeOverlay(const std::map<std::string, std::string>& values) {
    const std::string file = std::string(kResourceName) + ".plist";
    // Starts from the shipped list and not from an existing overlay, so entries of an earlier
    // overlay don't carry over unless they are in `values` again.
    platform::Value dict = platform::PropertyList::readFile(platform::Bundle::resourcesDir() / file)
                               .value_or(platform::Value::object());
    if (!dict.is_object()) dict = platform::Value::object();
    for (const auto& [key, value] : values) dict[key] = value;
    const auto overlay = platform::HomeFolder::resourceOverlay() / file;
    // Written once at start: what an interrupted earlier start left beside it goes first.
    platform::removeStaleWriteTemporaries(overlay);
    // A thing left in the file's place makes the write below fail, and that failure is answered.
    (void)platform::StoredFile::makeRoom(overlay);
    // Rewritten only when an address changed: a start on a full disk keeps the file it has.
    return platform::writeFileIfDifferent(overlay, platform::PropertyList::toXML(dict), true);
}
