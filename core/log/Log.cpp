/*
 * Creates log records and names the device model for them. initWithMessage gathers message, clock,
 * app version, device and signed-in user into one record at the moment of the call, so that later
 * changes of user or version don't affect it. The model name comes from a fixed table keyed by the
 * machine identifier.
 */
#include "core/log/Log.h"

#include <chrono>
#include <unordered_map>

#include "core/store/GlobalUserInfo.h"
#include "core/util/COAppTool.h"
#include "platform/device/Device.h"

std::shared_ptr<Log> Log::initWithMessage(const std::string& message, long long level) {
    auto log = std::make_shared<Log>();
    log->level = 1;
    log->partname = "public";
    if (level == 2) log->partname = "book";
    else if (level == 0) log->level = 2;

    // Milliseconds since 1970, the fraction of a millisecond cut off.
    const auto since1970 = ::platform::Clock::now().time_since_epoch();
    // The ID uses the unshifted clock, while time below is eight hours ahead, so the two differ by
    // 28,800,000 ms. Records made within the same millisecond get equal IDs, so the ID alone
    // doesn't identify a record.
    log->logID = std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(since1970).count());

    log->message = message;
    log->time = getBeijingTime();
    log->version = COAppTool::appVersionName().value_or("");
    log->phoneModel = platformString();
    log->systemVersion = ::platform::Device::systemVersion();
    auto& user = GlobalUserInfo::sharedInstance();
    log->userUNID = user.uid();
    log->userToken = user.loginToken();
    return log;
}

platform::Clock::WallTime Log::getBeijingTime() {
    // The offset is a double in seconds, and the cast brings it to the clock's own duration so
    // that the sum is again a WallTime. At 02:00 UTC the result reads 10:00.
    const auto offset = std::chrono::duration_cast<::platform::Clock::WallTime::duration>(
        std::chrono::duration<double>(kBeijingOffsetSeconds));
    return ::platform::Clock::now() + offset;
}

std::string Log::platform() { return ::platform::Device::machine(); }

std::string Log::platformString() { return platformStringForMachine(platform()); }

std::string Log::platformStringForMachine(const std::string& machine) {
    // Built once, on first use, and only read afterwards.
    static const std::unordered_map<std::string, std::string> names = {
        {"iPhone1,1", "iPhone 1G"},
        {"iPhone1,2", "iPhone 3G"},
        {"iPhone2,1", "iPhone 3GS"},
        {"iPhone3,1", "iPhone 4 (GSM)"},
        {"iPhone3,2", "iPhone 4 (GSM Rev A)"},
        {"iPhone3,3", "iPhone 4 (CDMA)"},
        {"iPhone4,1", "iPhone 4S"},
        {"iPhone5,1", "iPhone 5 (GSM)"},
        {"iPhone5,2", "iPhone 5 (GSM+CDMA)"},
        {"iPhone5,3", "iPhone 5c (GSM)"},
        {"iPhone5,4", "iPhone 5c (GSM+CDMA)"},
        {"iPhone6,1", "iPhone 5s (GSM)"},
        {"iPhone6,2", "iPhone 5s (GSM+CDMA)"},
        {"iPhone7,1", "iPhone 6 Plus"},
        {"iPhone7,2", "iPhone 6"},
        {"iPod1,1", "iPod Touch 1G"},
        {"iPod2,1", "iPod Touch 2G"},
        {"iPod3,1", "iPod Touch 3G"},
        {"iPod4,1", "iPod Touch 4G"},
        {"iPod5,1", "iPod Touch 5G"},
        {"iPad1,1", "iPad"},
        {"iPad2,1", "iPad 2 (WiFi)"},
        {"iPad2,2", "iPad 2 (GSM)"},
        {"iPad2,3", "iPad 2 (CDMA)"},
        {"iPad2,5", "iPad Mini (WiFi)"},
        {"iPad2,6", "iPad Mini (GSM)"},
        {"iPad2,7", "iPad Mini (GSM+CDMA)"},
        {"iPad3,1", "iPad 3 (WiFi)"},
        {"iPad3,2", "iPad 3 (GSM+CDMA)"},
        {"iPad3,3", "iPad 3 (GSM)"},
        {"iPad3,4", "iPad 4 (WiFi)"},
        {"iPad3,5", "iPad 4 (GSM)"},
        {"iPad3,6", "iPad 4 (GSM+CDMA)"},
        {"i386", "Simulator"},
        {"x86_64", "Simulator"},
    };
    // "iPhone7,2" gives "iPhone 6", while "iPhone8,1", not in the table, comes back unchanged, so
    // the record still tells which device it was.
    auto it = names.find(machine);
    return it != names.end() ? it->second : machine;
}

// Compares the encoded forms, so a field added to declareFields joins the comparison by itself.
// The logger relies on this to remove only records it has uploaded.
bool Log::isSameRecord(const Log& other) const { return encodeWithCoder() == other.encodeWithCoder(); }
