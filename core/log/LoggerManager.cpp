#include "core/log/LoggerManager.h"

#include <chrono>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include "core/log/LogJSON.h"
#include "core/log/LogServiceHosts.h"
#include "core/log/TokenRedaction.h"
#include "core/util/URLEscaping.h"
#include "core/store/CacheManager.h"
#include "core/store/GlobalUserInfo.h"
#include "core/util/PListUtils.h"
#include "core/util/ValuePath.h"
#include "platform/device/Device.h"
#include "platform/device/DeviceIdentifiers.h"
#include "platform/foundation/JsonText.h"
#include "platform/foundation/JsonParse.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/HttpClient.h"
#include "platform/runtime/SerialQueue.h"
#include "platform/runtime/WorkerPool.h"

struct LoggerManager::Selected {
    std::size_t storedIndex;  // position in the array the selection was made from
    std::shared_ptr<Log> log;
};

namespace {

struct LoggerState {
    LoggerState() { platform::WorkerPool::instance(); }  // the pool must outlive the queue

    std::mutex mutex;  // guards `queue`, `initialised` and `waiting`
    std::unique_ptr<platform::SerialQueue> queue;
    bool initialised = false;

    // Records asked for and not yet stored, oldest first. One queued task stores all of them in
    // one read-modify-write of the stored array: a burst of failed requests costs one rewrite of
    // the array, not one a record.
    struct Waiting {
        std::string text;
        long long level;
    };
    std::vector<Waiting> waiting;

    // Records uploaded and not yet removed from the store; touched on the log queue only.
    std::vector<std::shared_ptr<Log>> uploaded;

    // Held through each read-modify-write of the stored array: the log queue takes it, and so does
    // the crash entry point, which can't go through the queue.
    std::recursive_timed_mutex store;
};

LoggerState& state() {
    static LoggerState instance;
    return instance;
}

// The queue once logIntial has run, else nullptr.
platform::SerialQueue* initialisedQueue() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.initialised ? s.queue.get() : nullptr;
}

std::vector<std::shared_ptr<Log>> readStore() {
    auto value = CacheManager::cachedObjectForKey(LoggerManager::kStoreKey);
    if (!value) return {};
    return unarchiveModels<Log>(*value);
}

void writeStore(std::vector<std::shared_ptr<Log>> logs) {
    if (logs.size() > LoggerManager::kMaxStoredLogs)
        logs.erase(logs.begin(), logs.end() - static_cast<std::ptrdiff_t>(LoggerManager::kMaxStoredLogs));
    // Records kept for a later upload to the log service, never shown to a person; a write the
    // store can't take is logged by the store, and the records not kept are not sent.
    (void)CacheManager::cacheObject(archiveModels(logs), LoggerManager::kStoreKey);
}

// Adds the records after the stored ones, in their order; the caller holds the store lock.
void appendToStore(std::vector<std::shared_ptr<Log>> added) {
    auto logs = readStore();
    logs.insert(logs.end(), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
    writeStore(std::move(logs));
}

// Stores every record waiting, in the order they were asked for; runs on the log queue.
void storeWaitingRecords() {
    auto& s = state();
    std::vector<LoggerState::Waiting> waiting;
    {
        std::lock_guard lock(s.mutex);
        waiting.swap(s.waiting);
    }
    if (waiting.empty()) return;
    std::vector<std::shared_ptr<Log>> made;
    made.reserve(waiting.size());
    for (const auto& record : waiting) made.push_back(Log::initWithMessage(record.text, record.level));
    std::lock_guard lock(s.store);
    appendToStore(std::move(made));
}

std::string preferredLanguage() {
    auto languages = platform::UserDefaults::standard().objectForKey("AppleLanguages");
    if (languages && languages->is_array() && !languages->empty()) {
        if (auto first = textOfValue(languages->front())) return *first;
    }
    return platform::Device::localeIdentifier();
}

std::string crashText(const CrashInfo& exception) {
    return "exception type : " + exception.name + " \n crash reason : " + exception.reason +
           " \n call stack info : " + exception.callStackDescription() + "Language:" + preferredLanguage();
}

// Builds and stores the crash record, waiting at most `seconds` for the store.
bool writeCrashRecord(const CrashInfo& exception, double seconds) {
    auto log = Log::initWithMessage(removeTokenParameters(crashText(exception)), 0);
    std::unique_lock lock(state().store, std::defer_lock);
    if (!lock.try_lock_for(std::chrono::duration<double>(seconds))) return false;
    appendToStore({log});
    return true;
}

}  // namespace

void LoggerManager::logIntial() {
    auto& s = state();
    platform::SerialQueue* queue = nullptr;
    {
        std::lock_guard lock(s.mutex);
        if (!s.queue) s.queue = std::make_unique<platform::SerialQueue>(kQueueName);
        s.initialised = true;
        queue = s.queue.get();
    }
    queue->async([] { removeExpiredLogs(); });
}

void LoggerManager::logP(const std::string& message) { saveLogWithFormat(message, 1); }

std::string LoggerManager::DDLog(const std::string& message) {
    return "Function:+[LoggerManager DDLog:] Line:73 Message:" + message;
}

std::string LoggerManager::networkErrorMessage(const std::string& url, const std::string& code,
                                               const std::string& codeMsg) {
    return "网络请求错误——URL: " + removeTokenParameters(url) + " 错误代码: " + code + " 返回错误信息：" + codeMsg;
}

void LoggerManager::saveLogWithFormat(const std::string& message, long long level) {
    platform::SerialQueue* queue = initialisedQueue();
    if (!queue) {
        logIntial();
        queue = initialisedQueue();
    }
    auto text = removeTokenParameters(message);
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        s.waiting.push_back({std::move(text), level});
        // A task queued for an earlier record and not yet run stores this one too.
        if (s.waiting.size() > 1) return;
    }
    queue->async(storeWaitingRecords);
}

bool LoggerManager::logCrash(const CrashInfo* exception) {
    if (!exception) return false;
    // On a queue that a store write would wait for, the write runs right here (the queue runs a
    // task of its own thread at once); the store lock still bounds the wait.
    const bool onLogQueue = [] {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        return s.queue && s.queue->isCurrent();
    }();
    if (onLogQueue || CacheManager::searalQueue().isCurrent()) return writeCrashRecord(*exception, kCrashWriteSeconds);

    // Elsewhere a helper thread writes, so that a queue held by a stuck thread can't hold the
    // crashing thread beyond the time limit.
    auto done = std::make_shared<std::promise<bool>>();
    auto written = done->get_future();
    std::thread writer([done, info = *exception] { done->set_value(writeCrashRecord(info, kCrashWriteSeconds)); });
    if (written.wait_for(std::chrono::duration<double>(kCrashWriteSeconds + 0.5)) == std::future_status::ready) {
        writer.join();
        return written.get();
    }
    writer.detach();
    platform::Log::line("LoggerManager: the crash record could not be stored in time");
    return false;
}

void LoggerManager::removeExpiredLogs() {
    std::lock_guard lock(state().store);
    const auto cutOff = getBeijingTime() - std::chrono::duration_cast<platform::Clock::WallTime::duration>(
                                               std::chrono::duration<double>(kExpirySeconds));
    std::vector<std::shared_ptr<Log>> kept;
    for (auto& log : readStore())
        if (log->time && *log->time >= cutOff) kept.push_back(std::move(log));
    writeStore(std::move(kept));
}

void LoggerManager::getUserLogConfig() {
    platform::SerialQueue* queue = initialisedQueue();
    if (!queue) return;
    queue->async([] {
        removeLogsFromeToDeleteLogs();
        const std::string url = LogServiceHosts::join(LogServiceHosts::current().configHost, kConfigPath) +
                                "&tk=" + URLQueryValueEncodedString(GlobalUserInfo::sharedInstance().loginToken()) +
                                "&machineid=" +
                                URLQueryValueEncodedString(platform::DeviceIdentifiers::identifierForVendor());
        sendRequestWithHttpType(
            2, url, {},
            [](bool success, const Value& reply) {
                if (!success) return;
                const auto configs = parserGetLogConfigData(reply);
                if (configs.empty()) return;
                findLogsAndUploadWithLogConfigs(configs);
            },
            true);
    });
}

std::vector<std::shared_ptr<LogConfig>> LoggerManager::parserGetLogConfigData(const Value& reply) {
    std::vector<std::shared_ptr<LogConfig>> configs;
    const Value* info = valueAtPath(reply, "info");
    if (!info || !info->is_array()) return configs;
    for (const auto& element : *info) configs.push_back(LogConfig::initWithJson(element));
    return configs;
}

void LoggerManager::findLogsAndUploadWithLogConfigs(const std::vector<std::shared_ptr<LogConfig>>& configs) {
    const auto stored = readStore();
    std::vector<Selected> selection;
    auto selectWhere = [&](auto matches) {
        for (std::size_t i = 0; i < stored.size(); ++i)
            if (matches(*stored[i])) selection.push_back(Selected{i, stored[i]});
    };
    for (const auto& config : configs) {
        if (config->partname == "public") {
            if (config->level == 2) selectWhere([](const Log& log) { return log.level == 2; });
            else if (config->level == 1) selectWhere([](const Log& log) { return log.level == 1; });
        } else if (config->partname == "book") {
            selectWhere([](const Log& log) { return log.partname == "book"; });
        }
    }
    uploadUserLogsWith(selection);
}

void LoggerManager::uploadUserLogsWith(const std::vector<Selected>& selection) {
    removeLogsFromeToDeleteLogs();
    platform::SerialQueue* queue = initialisedQueue();
    if (!queue) return;
    // The uploads of this pass, by position in the array they were selected from: a record selected
    // twice is sent twice but removed once, so an equal record stored later stays.
    auto arrived = std::make_shared<std::map<std::size_t, std::shared_ptr<Log>>>();
    for (const auto& entry : selection) {
        queue->async([arrived, entry] {
            if (uploadUserLogWithLog(*entry.log)) arrived->emplace(entry.storedIndex, entry.log);
        });
    }
    queue->async([arrived] {
        auto& uploaded = state().uploaded;
        for (auto& [index, log] : *arrived) uploaded.push_back(log);
        removeLogsFromeToDeleteLogs();
    });
}

bool LoggerManager::uploadUserLogWithLog(const Log& log) {
    const Value body = {{"system", "2"},
                        {"project", "1"},
                        {"machineid", platform::DeviceIdentifiers::identifierForVendor()},
                        {"data", changeJsonStringWithModel(log)}};
    const auto hosts = LogServiceHosts::current();
    const bool testHost = PListUtils::intValueCOConfigWithKey("isHttpTest") != 0;
    const std::string url = LogServiceHosts::join(testHost ? hosts.testUploadHost : hosts.uploadHost, kUploadPath);
    bool arrived = false;
    // A failed upload stays in the store for a later pass; it adds no record of its own, or a
    // failing service would double the store on every pass.
    sendRequestWithHttpType(
        1, url, platform::jsonText(body, 2),
        [&arrived](bool success, const Value&) { arrived = success; }, false);
    return arrived;
}

void LoggerManager::removeLogsFromeToDeleteLogs() {
    auto& uploaded = state().uploaded;
    if (uploaded.empty()) return;
    std::lock_guard lock(state().store);
    auto stored = readStore();
    // A stored record goes only when every field equals an uploaded one: a record that was never
    // sent can't share all of them.
    for (const auto& sent : uploaded) {
        for (auto it = stored.begin(); it != stored.end(); ++it) {
            if ((*it)->isSameRecord(*sent)) {
                stored.erase(it);
                break;
            }
        }
    }
    writeStore(std::move(stored));
    uploaded.clear();
}

void LoggerManager::sendRequestWithHttpType(int type, const std::string& url, const std::string& data,
                                            const std::function<void(bool, const Value&)>& completion,
                                            bool recordFailure) {
    const std::string address = URLWholeEncodedString(url);
    platform::net::HttpRequest request(address, type == 1 ? "POST" : "GET");
    if (type == 1) request.body = data;
    request.setHeader("Content-Type", "application/x-www-form-urlencoded");
    request.timeoutSeconds = kRequestTimeoutSeconds;
    request.maxResponseBytes = kMaxReplyBytes;

    const auto result = platform::net::HttpClient::shared().sendSynchronously(std::move(request));
    if (!result.succeeded()) {
        platform::Log::line("LoggerManager: " + removeTokenParameters(address) + " failed: " + result.error->description);
        return;
    }
    const Value reply = platform::parseJson(result.response.body);
    if (reply.is_discarded() || !reply.is_object() || reply.empty()) return;

    if (intValue(reply, "code") == 200) {
        if (completion) completion(true, reply);
        return;
    }
    const std::string code = strValue(reply, "code", "(null)");
    const std::string codeMsg = strValue(reply, "code_msg", "(null)");
    platform::Log::line("LoggerManager: " + removeTokenParameters(address) + " answered " + code + " " + codeMsg);
    if (completion) completion(false, Value{{"code_msg", codeMsg}});
    if (recordFailure) logP(DDLog(networkErrorMessage(address, code, codeMsg)));
}

platform::Clock::WallTime LoggerManager::getBeijingTime() { return Log::getBeijingTime(); }

std::string LoggerManager::changeJsonStringWithModel(const Log& log) {
    auto dict = LogJSON::dictionaryWithModel(&log);
    return dict ? platform::jsonText(*dict, 2) : std::string();
}

std::vector<std::shared_ptr<Log>> LoggerManager::storedLogs() { return readStore(); }

void LoggerManager::waitUntilIdle() {
    platform::SerialQueue* queue = nullptr;
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        queue = s.queue.get();
    }
    if (queue) queue->drain();
}

void LoggerManager::resetForTesting() {
    waitUntilIdle();
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.initialised = false;
    s.uploaded.clear();
    LogServiceHosts::setOverride(std::nullopt);
}

bool LoggerManager::isInitialised() { return initialisedQueue() != nullptr; }
