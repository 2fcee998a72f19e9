/*
 * Serves a log configuration and collects posted log records in memory. Requests come in through
 * the two routes that install() registers, while setters change what those routes answer. One
 * mutex guards the configuration, both failure replies and the queue of uploads, and accessors
 * return copies, so a caller never holds a reference into guarded state.
 */
#include "tools/apiserver/LogService.h"

#include "platform/foundation/JsonParse.h"

namespace apiserver {

LogService::LogService()
    : config_(nlohmann::json::array({{{"partname", "public"}, {"level", 1}}, {{"partname", "public"}, {"level", 2}}})) {}

void LogService::install(ActionRegistry& registry) {
    // Both handlers capture this, so the service must outlive the routes it registers.
    registry.addRoute("GET", kConfigPath, [this](const ApiRequest& request) { return handleConfig(request); });
    registry.addRoute("POST", kUploadPath, [this](const ApiRequest& request) { return handleUpload(request); });
}

void LogService::setConfig(nlohmann::json info) {
    std::lock_guard lock(mutex_);
    config_ = std::move(info);
}

nlohmann::json LogService::config() const {
    std::lock_guard lock(mutex_);
    return config_;
}

void LogService::failConfig(std::optional<int> code, std::string codeMsg) {
    std::lock_guard lock(mutex_);
    configFailure_.reset();
    if (code) configFailure_ = ApiReply::failure(*code, std::move(codeMsg));
}

void LogService::failUploads(std::optional<int> code, std::string codeMsg) {
    std::lock_guard lock(mutex_);
    uploadFailure_.reset();
    if (code) uploadFailure_ = ApiReply::failure(*code, std::move(codeMsg));
}

std::vector<LogUpload> LogService::uploads() const {
    std::lock_guard lock(mutex_);
    return {uploads_.begin(), uploads_.end()};
}

void LogService::clearUploads() {
    std::lock_guard lock(mutex_);
    uploads_.clear();
}

ServerReply LogService::handleConfig(const ApiRequest&) const {
    std::lock_guard lock(mutex_);
    // A set failure only hides config_, which reappears unchanged once the failure is cleared.
    if (configFailure_) return ServerReply::json(configFailure_->envelope());
    return ServerReply::json(ApiReply::ok(config_).envelope());
}

ServerReply LogService::handleUpload(const ApiRequest& request) {
    std::lock_guard lock(mutex_);
    // Checked before the body, so even a malformed upload gets the configured failure.
    if (uploadFailure_) return ServerReply::json(uploadFailure_->envelope());
    if (!request.body.is_object() || !request.body.contains("data")) {
        return ServerReply::json(ApiReply::badRequest().envelope());
    }
    LogUpload upload{request.rawBody, request.body, nullptr};
    if (const auto& data = request.body["data"]; data.is_string()) {
        upload.record = platform::parseJson(data.get_ref<const std::string&>());
        // Text that does not parse still counts as an upload: it is kept with a null record and
        // answered with success.
        if (upload.record.is_discarded()) upload.record = nullptr;
    }
    uploads_.push_back(std::move(upload));
    if (uploads_.size() > kKeptUploads) uploads_.pop_front();
    return ServerReply::json(ApiReply::ok().envelope());
}

}  // namespace apiserver
