#pragma once
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/apiserver/ActionRegistry.h"

namespace apiserver {

// One record posted to the log-upload service.
struct LogUpload {
    std::string rawBody;
    nlohmann::json body;    // {"system", "project", "machineid", "data"}
    nlohmann::json record;  // "data" read as JSON (it travels as a text); null when it is not JSON
};

// The log services: the configuration that says which records the service wants
// (GET "/mereth/getlogconfig") and the upload of one record (POST "/api/LogApi/Put"). Keeps what it
// receives for tests; either service can be told to fail. Safe from any thread.
class LogService {
public:
    static constexpr const char* kConfigPath = "/mereth/getlogconfig";
    static constexpr const char* kUploadPath = "/api/LogApi/Put";

    LogService();
    // Routes both services through the registry.
    void install(ActionRegistry& registry);

    // The configuration's "info": a list of {"partname", "level"}.
    void setConfig(nlohmann::json info);
    nlohmann::json config() const;
    // Answers the configuration request with this code and message instead; `std::nullopt` restores.
    void failConfig(std::optional<int> code, std::string codeMsg = "服务器错误");
    // Answers uploads with this code and message (the record is not kept); `std::nullopt` restores.
    void failUploads(std::optional<int> code, std::string codeMsg = "服务器错误");

    // The latest kKeptUploads uploads, oldest first.
    std::vector<LogUpload> uploads() const;
    static constexpr std::size_t kKeptUploads = 200;
    void clearUploads();

    ServerReply handleConfig(const ApiRequest& request) const;
    ServerReply handleUpload(const ApiRequest& request);

private:
    mutable std::mutex mutex_;
    nlohmann::json config_;
    std::optional<ApiReply> configFailure_;
    std::optional<ApiReply> uploadFailure_;
    std::deque<LogUpload> uploads_;
};

}  // namespace apiserver
