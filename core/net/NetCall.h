#pragma once
#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

// The completion callback of an API call: (result, error text). On success the result is the
// reply's "info" and the error text is nothing; on failure the result is null and the error text
// is set. Called on the main loop.
using NetCompleteBlock = std::function<void(const platform::Value& result, const std::optional<std::string>& error)>;

// A call waiting in the key exchange: what the caller gave (the method is not kept: a queued call
// is always sent again as a POST) and how many 901 and 902 replies it has had.
struct NetQueuedCall {
    std::string urlString;
    platform::Value parameters;  // null: none
    int encryptOption = 1;
    NetCompleteBlock block;
    int replays = 0;
    // A start-up check of the sealed channel (EncryptionManager::prepareSealedChannel) rather than a
    // call to send.
    bool channelCheck = false;
};
