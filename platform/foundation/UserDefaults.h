#pragma once
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace platform {

// The persistent settings store: a property-list file in Library/Preferences, owner-only, written
// atomically on every change, so a value survives an immediate termination. A change the file
// could not take (a full disk) is not kept in memory either: the writer is told, and every reader
// goes on finding what the file holds, as the next start will. Safe from any thread.
class UserDefaults {
public:
    static UserDefaults& standard();

    std::optional<Value> objectForKey(const std::string& key);
    // Each change is written at once; false when the file could not be written (the failure is
    // logged, naming the file and the cause), and then the store holds what it held before.
    [[nodiscard]] bool setObject(const std::string& key, const Value& value);
    [[nodiscard]] bool removeObject(const std::string& key);
    // Several keys changed in one write (a null value removes its key): all of them or none.
    [[nodiscard]] bool setObjects(const Value& changes);

    // Tolerant readings: a boolean of a number or text ("1", "YES", "true"), 0/empty otherwise.
    bool boolForKey(const std::string& key);
    long long integerForKey(const std::string& key);
    std::optional<std::string> stringForKey(const std::string& key);
    [[nodiscard]] bool setBool(const std::string& key, bool value) { return setObject(key, Value(value)); }

    // Every change is written when it is made, or not kept: the file holds every value the store
    // answers with. Kept for the writers that flush after a change; always true.
    bool synchronize();
    Value dictionaryRepresentation();
    // Forgets every value and the file (tests).
    void resetForTesting();

private:
    void loadIfNeeded();  // caller holds mutex_
    // Applies the changes (an object of key → value, null removing) and writes the file; when the
    // write fails, puts back what was there. Caller holds mutex_.
    bool changeLocked(const Value& changes);
    std::mutex mutex_;
    Value values_ = Value::object();
    unsigned loadedGeneration_ = ~0u;
};

}  // namespace platform
