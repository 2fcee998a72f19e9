/*
 * Builds the three common kinds of reply, each from a default one with only the differing fields
 * set.
 */
#include "tools/apiserver/ServerReply.h"

namespace apiserver {

ServerReply ServerReply::json(const nlohmann::json& value, int status) {
    ServerReply reply;
    reply.status = status;
    // Bytes that are not valid UTF-8 become the replacement character; the default handler would
    // throw here instead.
    reply.body = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return reply;
}

ServerReply ServerReply::text(std::string body, int status) {
    ServerReply reply;
    reply.status = status;
    reply.body = std::move(body);
    reply.contentType = "text/plain; charset=utf-8";
    return reply;
}

ServerReply ServerReply::redirect(std::string location, int status) {
    ServerReply reply;
    reply.status = status;
    reply.contentType = "text/plain";
    reply.headers.emplace_back("Location", std::move(location));
    return reply;
}

}  // namespace apiserver
