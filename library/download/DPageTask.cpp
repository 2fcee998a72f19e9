/*
 * Makes page-picture tasks and decides whether delivered bytes become their output. Both parse
 * methods apply the same image check and store under the same key; one copies the bytes, the other
 * moves them in. Refused bytes leave the output untouched, and the refusal is logged with the
 * page's ids.
 */
#include "library/download/DPageTask.h"

#include "core/log/LoggerManager.h"
#include "platform/graphics/ImageCodec.h"

#include <atomic>

namespace {
// Zero or less means no override, so setting 0 also gives the 60-second default.
std::atomic<double> timeoutOverride{-1.0};
}  // namespace

double DPageTask::timeoutSeconds() {
    const double seconds = timeoutOverride.load();
    return seconds > 0 ? seconds : kTimeoutSeconds;
}

void DPageTask::setTimeoutForTesting(std::optional<double> seconds) { timeoutOverride = seconds.value_or(-1.0); }

std::shared_ptr<DPageTask> DPageTask::initWithUrlString(const std::string& url) {
    std::shared_ptr<DPageTask> task(new DPageTask());
    task->DTask::initWithUrlString(url, std::nullopt);
    return task;
}

bool DPageTask::responseDataIsImage(const std::string& data) {
    return !data.empty() && platform::ImageCodec::isStructurallyWhole(data);
}

bool DPageTask::takeBackgroundSessionData(std::string&& data) {
    // Checked before the move, so refused bytes stay intact in `data`.
    if (!responseDataIsImage(data)) return parserBackgroundSessionData(data);  // refused, with its log line
    if (!outputInfo) outputInfo = std::make_shared<DTaskInfo>();
    (*outputInfo)[kOutputResponseData] = std::move(data);
    return true;
}

bool DPageTask::parserBackgroundSessionData(const std::string& data) {
    if (responseDataIsImage(data)) {
        if (!outputInfo) outputInfo = std::make_shared<DTaskInfo>();
        (*outputInfo)[kOutputResponseData] = data;
        return true;
    }
    const std::string message = "漫画页下载失败——bookId: " + std::to_string(bookID) + " partID: " +
                                std::to_string(partID) + " pageID：" + pageID;
    LoggerManager::logP(LoggerManager::DDLog(message));
    return false;
}
