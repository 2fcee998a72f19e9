/*
 * Looks headers up by scanning them in arrival order; hasHeader tells a header with an empty value
 * from an absent one, which header can't.
 */
#include "platform/net/HttpResponse.h"

#include "platform/net/HttpRequest.h"

namespace platform::net {

std::string HttpResponse::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (headerNameEquals(key, name)) return value;
    }
    return {};
}

bool HttpResponse::hasHeader(std::string_view name) const {
    for (const auto& entry : headers) {
        if (headerNameEquals(entry.first, name)) return true;
    }
    return false;
}

}  // namespace platform::net
