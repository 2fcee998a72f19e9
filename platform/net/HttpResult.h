#pragma once
#include <optional>

#include "platform/net/HttpError.h"
#include "platform/net/HttpResponse.h"

namespace platform::net {

// The outcome of a synchronous request: a response, or an error and an empty response.
struct HttpResult {
    HttpResponse response;
    std::optional<HttpError> error;

    bool succeeded() const { return !error.has_value(); }
};

}  // namespace platform::net
