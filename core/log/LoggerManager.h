#pragma once
// LoggerManager: the remote logger. It keeps Log records in the object cache under
// "Comic_NetWorkError", drops those older than two days at start-up, and on each upload pass (the
// application entering the background) asks the log service which records it wants, posts them one
// by one and drops the ones that arrived.
//
// Every read-modify-write of the stored array and every request runs on the serial queue
// "log_operationqueue"; only the crash entry point writes from the calling thread. Requests to the
// log services are synchronous, 20 s each.
//
// What stays out of the records and of the process's own log: the query parameters "token" and
// "tk" are removed from every message before it is stored. The log service receives the login
// token in the record's `userToken` field and in the "tk" parameter of the configuration request.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/log/CrashInfo.h"
#include "core/log/Log.h"
#include "core/log/LogConfig.h"
#include "platform/runtime/Clock.h"

class LoggerManager {
public:
    LoggerManager() = delete;

    static constexpr const char* kStoreKey = "Comic_NetWorkError";
    static constexpr const char* kQueueName = "log_operationqueue";
    static constexpr const char* kConfigPath = "/mereth/getlogconfig?system=2&project=1";
    static constexpr const char* kUploadPath = "/api/LogApi/Put";
    static constexpr double kExpirySeconds = 172800.0;  // two days
    static constexpr double kRequestTimeoutSeconds = 20.0;
    // The largest reply read from the log service, in bytes; a larger one counts as a failed transfer.
    static constexpr std::size_t kMaxReplyBytes = 8u * 1024u * 1024u;
    // The stored array keeps at most this many records; the oldest go first.
    static constexpr std::size_t kMaxStoredLogs = 500;
    // How long the crash entry point may wait for the store before it gives up.
    static constexpr double kCrashWriteSeconds = 2.0;

    // Creates the log queue the first time; on every call, queues the removal of expired records.
    static void logIntial();
    // Stores a new record (level argument 1) asynchronously on the log queue; never blocks.
    static void logP(const std::string& message);
    // "Function:+[LoggerManager DDLog:] Line:73 Message:<message>", the message already formatted.
    static std::string DDLog(const std::string& message);
    // The storing step behind logP, with any level argument (0 crash, 1 public, 2 book).
    static void saveLogWithFormat(const std::string& message, long long level);
    // The text of a failed request's record.
    static std::string networkErrorMessage(const std::string& url, const std::string& code, const std::string& codeMsg);

    // Stores a crash record (level 2, "public") from the calling thread, so that it is kept before
    // the process ends; works without logIntial. Nothing for an absent exception. Never waits on a
    // queue the caller may hold: gives up after kCrashWriteSeconds. True when the record was stored.
    // From a std::terminate handler: `auto info = CrashInfo::fromCurrentException(); logCrash(&info);`
    static bool logCrash(const CrashInfo* exception);

    // One upload pass, queued on the log queue; does nothing before logIntial.
    static void getUserLogConfig();
    // The configuration reply read: one entry per element of the dictionary's "info" list; none
    // for anything else.
    static std::vector<std::shared_ptr<LogConfig>> parserGetLogConfigData(const Value& reply);

    // The shifted clock (now plus 8 hours), as records carry it.
    static platform::Clock::WallTime getBeijingTime();
    // The record's dictionary form as pretty-printed UTF-8 JSON.
    static std::string changeJsonStringWithModel(const Log& log);

    // The stored records, in the order they were added.
    static std::vector<std::shared_ptr<Log>> storedLogs();

    // Tests: waits until the log queue has nothing left to run (uploads queued by a pass included).
    static void waitUntilIdle();
    // Tests: waits for the queue, forgets the uploaded list and the hosts set in code, and returns
    // to the state before logIntial.
    static void resetForTesting();
    static bool isInitialised();

private:
    struct Selected;
    static void removeExpiredLogs();
    static void findLogsAndUploadWithLogConfigs(const std::vector<std::shared_ptr<LogConfig>>& configs);
    static void uploadUserLogsWith(const std::vector<Selected>& selection);
    static bool uploadUserLogWithLog(const Log& log);
    static void removeLogsFromeToDeleteLogs();
    // type 1 POST, 2 GET. Calls the completion only for a non-empty dictionary reply: with success
    // and the reply when "code" is 200, else with failure and a dictionary holding "code_msg".
    // With `recordFailure`, a code other than 200 also stores a failure record.
    static void sendRequestWithHttpType(int type, const std::string& url, const std::string& data,
                                        const std::function<void(bool, const Value&)>& completion,
                                        bool recordFailure);
};
