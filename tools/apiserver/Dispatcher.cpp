#include "tools/apiserver/Dispatcher.h"

#include <exception>

#include "platform/foundation/JsonParse.h"
#include "tools/apiserver/SealedEnvelope.h"

namespace apiserver {
namespace {

nlohmann::json parsedOrNull(const std::string& text) {
    if (text.empty()) return nullptr;
    auto value = platform::parseJson(text);
    return value.is_discarded() ? nlohmann::json() : value;
}

// Whether opened bytes are a text meant as JSON that does not parse, rather than what a wrong key
// makes of a body (whose padding may check out by chance): it starts with "{" or "[" and holds no
// control byte but white space.
bool isBrokenJsonText(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos || (text[first] != '{' && text[first] != '[')) return false;
    for (unsigned char c : text)
        if ((c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c == 0x7F) return false;
    return true;
}

ServerReply envelopeReply(const ApiReply& reply, int status = 200) { return ServerReply::json(reply.envelope(), status); }

}  // namespace

Dispatcher::Dispatcher(ActionRegistry& actions, SessionStore& sessions, ServerScript& script)
    : actions_(actions), sessions_(sessions), script_(script) {}

void Dispatcher::decode(ApiRequest& request) const {
    const std::string plain = kPlainPrefix;
    const std::string sealed = kSealedPrefix;
    if (request.path.starts_with(plain)) {
        request.action = request.path.substr(plain.size());
    } else if (request.path.starts_with(sealed)) {
        request.action = request.path.substr(sealed.size());
        request.sealed = true;
    }
    if (!request.sealed) {
        request.body = request.form.empty() ? parsedOrNull(request.rawBody) : nlohmann::json();
        return;
    }
    request.session = sessions_.findByToken(request.param("token"));
    if (request.session && !request.rawBody.empty()) {
        auto opened = SealedEnvelope::openRequestBody(request.rawBody, request.session->aesKey, request.session->aesIv);
        if (opened) {
            request.body = parsedOrNull(*opened);
            request.unreadableBody = request.body.is_null() && isBrokenJsonText(*opened);
        }
    }
}

ServerReply Dispatcher::answer(ApiRequest request) {
    decode(request);
    // A one-shot delay goes to the request that arrived first, not to whichever is answered first.
    const double delay = script_.record(request);
    ServerReply reply = answerDecoded(request);
    reply.delaySeconds += delay;
    script_.applyFaults(request.path, reply);
    return reply;
}

ServerReply Dispatcher::answerDecoded(const ApiRequest& request) const {
    if (auto scripted = script_.takeReply(request.path)) return *scripted;
    if (script_.refuses(request)) {
        if (request.action.empty()) return ServerReply::text("Forbidden", 403);
        return envelopeReply(ApiReply::failure(kCodeRefused, "请求被拒绝"));
    }
    try {
        if (auto route = actions_.findRoute(request.method, request.path)) return route(request);
        if (!request.action.empty()) return answerAction(request);
    } catch (const std::exception& error) {
        return envelopeReply(ApiReply::failure(500, std::string("服务器错误: ") + error.what()), 500);
    }
    return envelopeReply(ApiReply::failure(404, "接口不存在"), 404);
}

ServerReply Dispatcher::answerAction(const ApiRequest& request) const {
    const ActionKind kind = request.sealed ? ActionKind::Sealed : ActionKind::Plain;
    ActionHandler handler = actions_.find(kind, request.action);
    if (!handler) return envelopeReply(ApiReply::failure(404, "接口不存在"), 404);
    if (!request.sealed) return envelopeReply(handler(request));

    const auto& session = request.session;
    if (!session || session->tokenExpired) return envelopeReply(ApiReply::failure(kCodeTokenExpired, "Token已过期"));
    if (session->keyExpired) return envelopeReply(ApiReply::failure(kCodeKeyExpired, "AESKey已过期"));
    // A body the key opened but that is no JSON (a lone surrogate escape, say) is a bad request:
    // a new key would not make it readable.
    if (request.unreadableBody) return envelopeReply(ApiReply::badRequest());
    if (!request.rawBody.empty() && request.body.is_null()) {
        // The body did not open with the session's key: the device must fetch a new key.
        return envelopeReply(ApiReply::failure(kCodeKeyExpired, "AESKey已过期"));
    }
    ApiReply reply = handler(request);
    if (reply.code == kCodeSuccess) {
        const std::string plainInfo = reply.info.is_null() ? std::string{} : reply.info.dump();
        reply.info = plainInfo.empty() ? std::string{} : SealedEnvelope::seal(plainInfo, session->aesKey, session->aesIv);
    }
    return envelopeReply(reply);
}

}  // namespace apiserver
