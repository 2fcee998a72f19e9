/*
 * Builds action replies: ok changes only info and keeps the success defaults, while failure leaves
 * info null, which envelope still writes as a key.
 */
#include "tools/apiserver/ApiReply.h"

namespace apiserver {

ApiReply ApiReply::ok(nlohmann::json info) {
    ApiReply reply;
    reply.info = std::move(info);
    return reply;
}

ApiReply ApiReply::failure(int code, std::string codeMsg) {
    ApiReply reply;
    reply.code = code;
    reply.codeMsg = std::move(codeMsg);
    return reply;
}

ApiReply ApiReply::badRequest() { return failure(400, "参数错误"); }

nlohmann::json ApiReply::envelope() const {
    return nlohmann::json{{"code", code}, {"code_msg", codeMsg}, {"info", info}};
}

}  // namespace apiserver
