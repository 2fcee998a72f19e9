/*
 * Looks up one text in a named group of the settings list; a missing group or key, a non-text
 * value and an empty text all end in the same log line and empty result.
 */
#include "frame/ServiceKeys.h"

#include "core/util/PListUtils.h"
#include "platform/foundation/Log.h"

std::string ServiceKeys::text(const std::string& group, const std::string& key) {
    auto table = PListUtils::valueByPListName("ServiceKeys", group);
    if (table && table->is_object()) {
        auto it = table->find(key);
        if (it != table->end() && it->is_string() && !it->get<std::string>().empty()) return it->get<std::string>();
    }
    platform::Log::line("service setting " + group + "." + key + " missing from ServiceKeys.plist");
    return {};
}
