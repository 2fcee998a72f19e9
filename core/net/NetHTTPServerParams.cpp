// Addresses, common parameters, query text and User-Agent of API requests.
#include <mutex>

#include "core/net/NetHTTPServer.h"
#include "core/net/NetServiceHosts.h"
#include "core/util/URLEscaping.h"
#include "core/util/ConfigDefine.h"
#include "core/util/PListUtils.h"
#include "core/util/ValuePath.h"
#include "platform/device/Device.h"
#include "platform/foundation/Bundle.h"

namespace {

constexpr const char* kPlainPrefix = "comic/";
constexpr const char* kSealedPrefix = "comic_v2/";
// The one plain action that the test server answers on its second port.
constexpr const char* kAuthorSearchAction = "searchbookauthor_v2";
// Plain ASCII, so latin1Reading leaves it as it stands; a character outside ASCII would come out
// of userAgent() as two or more.
constexpr const char* kProductName = "Lumbrel";
constexpr const char* kSystemName = "iOS";

// Asked again for each address built, so nothing here holds on to an earlier answer; a value other
// than 0 means the test server.
bool usesTestServer() { return PListUtils::intValueCOConfigWithKey("isHttpTest") != 0; }

// Built on the first call and kept until the process ends, so a value that was missing then stays
// missing. The initialisation of a local static is thread-safe, which lets request threads share
// the result without a lock.
const platform::Value& commonParameters() {
    static const platform::Value params = [] {
        platform::Value p = platform::Value::object();
        if (auto channel = strValue(platform::Bundle::infoDictionary(), "ChannelId")) p["channelId"] = *channel;
        if (auto model = ConfigDefine::deviceModel(); !model.empty()) p["mobileModel"] = model;
        if (auto version = ConfigDefine::systemVersion(); !version.empty()) p["osVersionCode"] = version;
        if (auto name = ConfigDefine::appVersionName(); !name.empty()) p["appVersionName"] = name;
        if (auto type = ConfigDefine::appType(); type && !type->is_null()) p["appType"] = *type;
        return p;
    }();
    return params;
}

// Turns one parameter into unescaped text. Null is caught before the dump, which would write it as
// the word null. What has no text form, such as an array, goes out as compact JSON, with invalid
// UTF-8 replaced instead of throwing.
std::string queryText(const platform::Value& v) {
    if (auto text = textOfValue(v)) return *text;
    if (v.is_null()) return {};
    return v.dump(-1, ' ', false, platform::Value::error_handler_t::replace);
}

// Each UTF-8 byte read as one ISO Latin-1 character, written back as UTF-8.
std::string latin1Reading(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // A byte from 0x80 up becomes two: C3 A9 (é in UTF-8) gives C3 83 C2 A9, which reads
            // as "Ã©".
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace

std::string NetHTTPServer::unEncryptionUrlWithUrlString(const std::string& urlString) {
    if (usesTestServer()) {
        const char* base = urlString == kAuthorSearchAction ? NetServiceHosts::kApiTestAuthorBase
                                                            : NetServiceHosts::kApiTestBase;
        return NetServiceHosts::setting(base) + kPlainPrefix + urlString;
    }
    return NetServiceHosts::apiHostBase() + kPlainPrefix + urlString;
}

std::string NetHTTPServer::encryptionUrlWithUrlString(const std::string& urlString, int) {
    const std::string base = usesTestServer() ? NetServiceHosts::setting(NetServiceHosts::kApiTestBase)
                                              : NetServiceHosts::apiHostBase();
    return base + kSealedPrefix + urlString;
}

platform::Value NetHTTPServer::addCommomParamsWithDic(platform::Value dic) {
    if (!dic.is_object()) dic = platform::Value::object();
    // The common values win over a caller's entry of the same name; one that is absent here leaves
    // the caller's entry alone.
    for (const auto& [key, value] : commonParameters().items()) dic[key] = value;
    return dic;
}

std::string NetHTTPServer::getParamsStrByDict(const platform::Value& dict) {
    std::string out;
    if (!dict.is_object()) return out;
    for (const auto& [key, value] : dict.items()) {
        // Every pair writes at least its "=", so the text is empty only before the first pair and
        // no stray "&" can appear.
        if (!out.empty()) out += '&';
        out += URLQueryValueEncodedString(key);
        out += '=';
        out += URLQueryValueEncodedString(queryText(value));
    }
    return out;
}

std::string NetHTTPServer::userAgent() {
    static const std::string agent = [] {
        const platform::Value info = platform::Bundle::infoDictionary();
        auto shortVersion = strValue(info, "CFBundleShortVersionString");
        auto build = strValue(info, "CFBundleVersion");
        std::string version = shortVersion.value_or(build.value_or(""));
        // Version "2.1" with build "45" gives "2.1 rv:45"; when both are equal the text stands
        // once, and when only one exists it is used alone.
        if (shortVersion && build && *shortVersion != *build) version = *shortVersion + " rv:" + *build;
        return latin1Reading(kProductName) + " " + version + " (" + platform::Device::model() + "; " + kSystemName + " " +
               platform::Device::systemVersion() + "; " + platform::Device::localeIdentifier() + ")";
    }();
    return agent;
}
