/*
 * Builds transport errors by joining a kind and the transport's own text with a fixed description
 * that depends on the kind alone.
 */
#include "platform/net/HttpError.h"

namespace platform::net {

HttpError HttpError::make(HttpErrorKind kind, std::string underlying) {
    return HttpError{kind, describe(kind), std::move(underlying)};
}

std::string HttpError::describe(HttpErrorKind kind) {
    switch (kind) {
    case HttpErrorKind::CannotConnect: return "未能连接到服务器。";
    case HttpErrorKind::TimedOut: return "请求超时。";
    case HttpErrorKind::RefusedScheme: return "不支持的URL";
    case HttpErrorKind::TooLarge: return "资源超过最大大小";
    case HttpErrorKind::Cancelled: return "已取消";
    case HttpErrorKind::NotConnected: return "似乎已断开与互联网的连接。";
    // Other leaves the switch for the text after it, as would a value outside the enumerators.
    case HttpErrorKind::Other: break;
    }
    return "网络连接已中断。";
}

}  // namespace platform::net
