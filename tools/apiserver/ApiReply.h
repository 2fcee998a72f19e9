#pragma once
#include <string>

#include <nlohmann/json.hpp>

namespace apiserver {

// Reply codes of the API.
inline constexpr int kCodeSuccess = 200;
inline constexpr int kCodeTokenExpired = 901;
inline constexpr int kCodeKeyExpired = 902;
// A request the server will not carry out (a test's scripted refusal).
inline constexpr int kCodeRefused = 403;

// The reply envelope of an action: {"code", "code_msg", "info"}. For a sealed action the server
// seals "info" before it is sent.
struct ApiReply {
    int code = kCodeSuccess;
    std::string codeMsg = "成功";
    nlohmann::json info;

    static ApiReply ok(nlohmann::json info = nullptr);
    static ApiReply failure(int code, std::string codeMsg);
    // The answer to a request whose parameters don't read: 400, "参数错误".
    static ApiReply badRequest();

    // The envelope with "info" as given.
    nlohmann::json envelope() const;
};

}  // namespace apiserver
