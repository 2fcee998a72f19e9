#include "core/util/PListUtils.h"

#include "core/util/ValuePath.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"

std::optional<platform::Value> PListUtils::valueByPListName(const std::string& name, const std::string& key) {
    auto path = platform::Bundle::pathForResource(name, "plist");
    if (!path) {
        platform::Log::line("configuration list " + name + ".plist not found");
        return std::nullopt;
    }
    auto dict = platform::PropertyList::readFileShared(*path);
    if (!dict) return std::nullopt;  // the reader logged the malformed file
    if (!dict->is_object()) {
        platform::Log::line("configuration list " + name + ".plist holds no dictionary");
        return std::nullopt;
    }
    auto it = dict->find(key);
    if (it == dict->end()) return std::nullopt;
    return *it;
}

std::optional<platform::Value> PListUtils::valueCOConfigWithKey(const std::string& key) {
    return valueByPListName("ComicConfig", key);
}

long long PListUtils::intValueCOConfigWithKey(const std::string& key) {
    auto value = valueCOConfigWithKey(key);
    if (!value) return 0;
    return integerOfValue(*value).value_or(0);
}

void PListUtils::setValue(const platform::Value& value, const std::string& key) {
    auto& defaults = platform::UserDefaults::standard();
    defaults.setObject(key, value);
    defaults.synchronize();
}

std::optional<platform::Value> PListUtils::valueForKey(const std::string& key) {
    return platform::UserDefaults::standard().objectForKey(key);
}
