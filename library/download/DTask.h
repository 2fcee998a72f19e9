#pragma once
// A download task: one transfer that the download manager queues and the background transfer
// module carries out. It knows its request address, keeps what it was created with, and turns the
// bytes its transfer delivered into its output, or refuses them. Subclasses build their address
// (`obtainUrlString`) and read the bytes (`parserBackgroundSessionData`).
#include <any>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

// The output dictionary of a task: named values of any type.
using DTaskInfo = std::map<std::string, std::any>;

class DTask : public std::enable_shared_from_this<DTask> {
public:
    virtual ~DTask() = default;
    DTask(const DTask&) = delete;
    DTask& operator=(const DTask&) = delete;

    // What the task was created with (null when nothing).
    std::shared_ptr<const platform::Value> inputInfo;
    // What the parsed transfer produced; made empty when the task has an address, else absent.
    std::shared_ptr<DTaskInfo> outputInfo;
    // The request address; absent when none could be built.
    std::shared_ptr<const std::string> urlString;

    // Builds the request address when none was given; the base gives none.
    virtual std::optional<std::string> obtainUrlString();
    // Accepts or refuses the bytes the transfer delivered, filling `outputInfo`; the base refuses.
    virtual bool parserBackgroundSessionData(const std::string& data);
    // The same for bytes the caller no longer needs: a task that keeps them may take them over
    // (`data` is then left empty) instead of copying them.
    virtual bool takeBackgroundSessionData(std::string&& data) { return parserBackgroundSessionData(data); }
    // The task's kind as transfer descriptions name it ("DUrlsTask", "DPageTask").
    virtual std::string taskType() const { return "DTask"; }

    // The value under `key` in `outputInfo` when it holds a T; else null.
    template <class T>
    const T* outputValue(const std::string& key) const {
        if (!outputInfo) return nullptr;
        auto it = outputInfo->find(key);
        return it == outputInfo->end() ? nullptr : std::any_cast<T>(&it->second);
    }

protected:
    DTask() = default;
    // initWithUrlString:inputInfo: — stores the input; stores the address, or when it is absent
    // what `obtainUrlString` builds; makes an empty output when the task then has an address.
    void initWithUrlString(std::optional<std::string> url, std::optional<platform::Value> input);
};
