#pragma once
// Reading an action's parameters: a POST carries them in its JSON body (opened when sealed), a GET
// in its query. Ids are taken only as decimal numbers.
#include <optional>
#include <string>

#include "tools/apiserver/ApiRequest.h"

namespace apiserver::args {

// The parameter as text (a number as its decimal text), or nothing when absent.
std::optional<std::string> text(const ApiRequest& request, const std::string& key);
// The parameter as a decimal number (digits only, at most 18), or nothing when absent or not one.
std::optional<long long> decimal(const ApiRequest& request, const std::string& key);
// The parameter as a decimal number, or `fallback`.
long long number(const ApiRequest& request, const std::string& key, long long fallback);
// The host (and port) the client addressed, for absolute addresses.
std::string host(const ApiRequest& request);

// A decimal number of digits only (at most 18), or nothing.
std::optional<long long> parseDecimal(const std::string& text);

}  // namespace apiserver::args
