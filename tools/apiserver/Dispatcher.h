#pragma once
#include "tools/apiserver/ActionRegistry.h"
#include "tools/apiserver/ServerScript.h"
#include "tools/apiserver/SessionStore.h"

namespace apiserver {

// Answers one decoded request: a scripted reply for its path first, then a route for the path, then
// the plain action under "/comic/" or the sealed action under "/comic_v2/"; anything else is 404.
// The script's faults for the path then change the reply.
// Sealed actions find the caller's session by the "token" query parameter, open the body with its
// key and seal the reply's "info" with it; an unknown or expired token gets 901, an expired key or a
// body that does not open gets 902.
class Dispatcher {
public:
    static constexpr const char* kPlainPrefix = "/comic/";
    static constexpr const char* kSealedPrefix = "/comic_v2/";

    Dispatcher(ActionRegistry& actions, SessionStore& sessions, ServerScript& script);

    ServerReply answer(ApiRequest request);

    // Fills `action`, `sealed`, `session` and `body` of a request from its path, query and raw body.
    void decode(ApiRequest& request) const;

private:
    ServerReply answerDecoded(const ApiRequest& request) const;
    ServerReply answerAction(const ApiRequest& request) const;

    ActionRegistry& actions_;
    SessionStore& sessions_;
    ServerScript& script_;
};

}  // namespace apiserver
