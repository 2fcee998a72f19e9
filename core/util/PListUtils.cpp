#include "core/util/PListUtils.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "core/util/ValuePath.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/AtomicWriteCount.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"

namespace {

// How long a configuration list read from its file is used without looking at the file again,
// unless this process writes a file or changes its folders meanwhile.
constexpr auto kRecheckInterval = std::chrono::milliseconds(100);

// When a list was read: the folders, the count of the process's file writes and the time.
struct Stamp {
    unsigned home = 0;
    std::uint64_t writes = 0;
    std::string resources;
    std::chrono::steady_clock::time_point taken;

    static Stamp current() {
        return {platform::HomeFolder::generation(), platform::atomicWriteCount(),
                platform::Bundle::resourcesDir().string(), std::chrono::steady_clock::now()};
    }
    // Whether a list read at this stamp still stands at `now`.
    bool sameAs(const Stamp& now) const {
        return home == now.home && writes == now.writes && resources == now.resources &&
               now.taken - taken < kRecheckInterval;
    }
};

// The configuration lists as last read, by name. The API client looks up two or three of them on
// every call; each look-up on disk costs the overlay's and the resources' file checks and a stamp.
// A list read less than kRecheckInterval ago, with the same home and resources folders and no file
// written by this process since, is taken from here: what the process writes shows at once,
// another's change of a file within that interval.
class ListMemo {
public:
    std::shared_ptr<const platform::Value> find(const std::string& name, const Stamp& now) {
        std::lock_guard lock(mutex_);
        auto it = lists_.find(name);
        if (it == lists_.end() || !it->second.stamp.sameAs(now)) return nullptr;
        return it->second.dict;
    }
    void keep(const std::string& name, std::shared_ptr<const platform::Value> dict, Stamp stamp) {
        std::lock_guard lock(mutex_);
        lists_[name] = Entry{std::move(dict), std::move(stamp)};
    }

private:
    struct Entry {
        std::shared_ptr<const platform::Value> dict;
        Stamp stamp;
    };
    std::mutex mutex_;
    std::unordered_map<std::string, Entry> lists_;
};

}  // namespace

std::optional<platform::Value> PListUtils::valueByPListName(const std::string& name, const std::string& key) {
    static ListMemo memo;
    // Taken before reading: a write after it makes the kept list stale.
    const Stamp stamp = Stamp::current();
    auto dict = memo.find(name, stamp);
    if (!dict) {
        auto path = platform::Bundle::pathForResource(name, "plist");
        if (!path) {
            platform::Log::line("configuration list " + name + ".plist not found");
            return std::nullopt;
        }
        dict = platform::PropertyList::readFileShared(*path);
        if (!dict) return std::nullopt;  // the reader logged the malformed file
        memo.keep(name, dict, stamp);
    }
    if (!dict->is_object()) {
        platform::Log::line("configuration list " + name + ".plist holds no dictionary");
        return std::nullopt;
    }
    auto it = dict->find(key);
    if (it == dict->end()) return std::nullopt;
    return *it;
}

std::optional<platform::Value> PListUtils::valueCOConfigWithKey(const std::string& key) {
    return valueByPListName("ComicConfig", key);
}

long long PListUtils::intValueCOConfigWithKey(const std::string& key) {
    auto value = valueCOConfigWithKey(key);
    if (!value) return 0;
    return integerOfValue(*value).value_or(0);
}

bool PListUtils::setValue(const platform::Value& value, const std::string& key) {
    return platform::UserDefaults::standard().setObject(key, value);
}

std::optional<platform::Value> PListUtils::valueForKey(const std::string& key) {
    return platform::UserDefaults::standard().objectForKey(key);
}
