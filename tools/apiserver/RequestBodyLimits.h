#pragma once
// How large a request body each action may send, known from the path alone, so that a larger body
// is refused before it is read or parsed (a parsed JSON body takes many times its bytes). The
// largest limit is ApiServer::kMaxBodyBytes.
#include <cstddef>
#include <string>

namespace apiserver {

struct RequestBodyLimits {
    // Actions that take no body or a few fields.
    static constexpr std::size_t kDefault = 64 * 1024;
    // Sealed actions: a body is opened and parsed only for a device's session (a made-up token
    // opens nothing), and the actions answer a text over its own cap with "内容过长".
    static constexpr std::size_t kSealed = 4 * 1024 * 1024;
    // Plain actions that send a whole shelf.
    static constexpr std::size_t kShelf = 1024 * 1024;
    // One log record.
    static constexpr std::size_t kLogRecord = 256 * 1024;
    // A picture of a post with its form fields.
    static constexpr std::size_t kPicture = 2 * 1024 * 1024 + 256 * 1024;

    // The limit of a request to `path`.
    static std::size_t forPath(const std::string& path);
};

}  // namespace apiserver
