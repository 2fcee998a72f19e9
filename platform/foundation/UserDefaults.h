#pragma once
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace platform {

// The persistent settings store: a property-list file in Library/Preferences, owner-only, written
// atomically on every change, so a value survives an immediate termination. Safe from any thread.
class UserDefaults {
public:
    static UserDefaults& standard();

    std::optional<Value> objectForKey(const std::string& key);
    void setObject(const std::string& key, const Value& value);
    void removeObject(const std::string& key);

    // Tolerant readings: a boolean of a number or text ("1", "YES", "true"), 0/empty otherwise.
    bool boolForKey(const std::string& key);
    long long integerForKey(const std::string& key);
    std::optional<std::string> stringForKey(const std::string& key);
    void setBool(const std::string& key, bool value) { setObject(key, Value(value)); }

    // Writes the store if anything is unwritten; true when the file holds every value.
    bool synchronize();
    Value dictionaryRepresentation();
    // Forgets every value and the file (tests).
    void resetForTesting();

private:
    void loadIfNeeded();  // caller holds mutex_
    bool writeLocked();
    std::mutex mutex_;
    Value values_ = Value::object();
    unsigned loadedGeneration_ = ~0u;
    bool dirty_ = false;
};

}  // namespace platform
