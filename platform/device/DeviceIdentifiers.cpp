#include "platform/device/DeviceIdentifiers.h"

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <random>

#include "platform/foundation/StoredFile.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/Log.h"

namespace platform {
namespace {
constexpr const char* kAdvertisingKey = "advertisingIdentifier";
constexpr const char* kVendorKey = "identifierForVendor";

struct IdentifierState {
    std::mutex mutex;
    unsigned generation = ~0u;
    std::string advertising;
    std::string vendor;
};
IdentifierState& identifierState() {
    static IdentifierState s;
    return s;
}

std::filesystem::path storePath() { return HomeFolder::library() / "DeviceIdentifiers.plist"; }

std::string storedText(const Value& dict, const char* key) {
    auto it = dict.find(key);
    if (it == dict.end() || !it->is_string()) return {};
    auto text = it->get<std::string>();
    return DeviceIdentifiers::isUUID(text) ? text : std::string();
}

// Reads the stored identifiers (once per home folder), making and storing any that are missing.
void loadLocked(IdentifierState& s) {
    auto path = storePath();
    if (s.generation == HomeFolder::generation() && !s.advertising.empty()) return;
    s.generation = HomeFolder::generation();
    removeStaleWriteTemporaries(path);
    // A damaged file is kept beside the new file rather than written over: the identifiers may
    // still be read out of it.
    const Value stored = StoredFile::readDictionary(path);
    s.advertising = storedText(stored, kAdvertisingKey);
    s.vendor = storedText(stored, kVendorKey);
    if (!s.advertising.empty() && !s.vendor.empty()) return;
    if (s.advertising.empty()) s.advertising = DeviceIdentifiers::makeUUID();
    if (s.vendor.empty()) s.vendor = DeviceIdentifiers::makeUUID();
    Value out = Value::object();
    out[kAdvertisingKey] = s.advertising;
    out[kVendorKey] = s.vendor;
    if (!StoredFile::writeDictionary(path, out)) Log::line("device identifiers not stored; they last for this launch");
}
}  // namespace

std::string DeviceIdentifiers::advertisingIdentifier() {
    auto& s = identifierState();
    std::lock_guard lock(s.mutex);
    loadLocked(s);
    return s.advertising;
}

std::string DeviceIdentifiers::identifierForVendor() {
    auto& s = identifierState();
    std::lock_guard lock(s.mutex);
    loadLocked(s);
    return s.vendor;
}

void DeviceIdentifiers::forgetCached() {
    auto& s = identifierState();
    std::lock_guard lock(s.mutex);
    s.generation = ~0u;
    s.advertising.clear();
    s.vendor.clear();
}

std::string DeviceIdentifiers::makeUUID() {
    static std::mutex generatorMutex;
    static std::mt19937_64 generator{std::random_device{}()};
    unsigned char bytes[16];
    {
        std::lock_guard lock(generatorMutex);
        for (int i = 0; i < 16; i += 8) {
            auto r = generator();
            for (int k = 0; k < 8; ++k) bytes[i + k] = static_cast<unsigned char>(r >> (8 * k));
        }
    }
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    char text[37];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                  bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9],
                  bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

bool DeviceIdentifiers::isUUID(const std::string& text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') return false;
        } else if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    return true;
}

}  // namespace platform
