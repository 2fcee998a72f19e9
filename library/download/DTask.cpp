/*
 * Base set-up for tasks: stores the input, settles the address and prepares the output.
 */
#include "library/download/DTask.h"

std::optional<std::string> DTask::obtainUrlString() { return std::nullopt; }

bool DTask::parserBackgroundSessionData(const std::string&) { return false; }

void DTask::initWithUrlString(std::optional<std::string> url, std::optional<platform::Value> input) {
    // Stored first because an overriding `obtainUrlString` may read `inputInfo` to build the
    // address.
    if (input) inputInfo = std::make_shared<const platform::Value>(std::move(*input));
    if (!url) url = obtainUrlString();
    if (url) urlString = std::make_shared<const std::string>(std::move(*url));
    if (urlString) outputInfo = std::make_shared<DTaskInfo>();
}
