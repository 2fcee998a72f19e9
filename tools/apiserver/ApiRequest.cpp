/*
 * Looks up query parameters and headers; an absent value and an empty one look the same to the
 * caller.
 */
#include "tools/apiserver/ApiRequest.h"

#include <algorithm>
#include <cctype>

namespace apiserver {

std::string ApiRequest::param(const std::string& name) const {
    auto it = query.find(name);
    return it == query.end() ? std::string{} : it->second;
}

std::string ApiRequest::header(const std::string& name) const {
    std::string lower = name;
    // Stored names are already lower case, so only the asked one is converted.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    auto it = headers.find(lower);
    return it == headers.end() ? std::string{} : it->second;
}

}  // namespace apiserver
