#pragma once
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace platform {

class UserDefaults;

// A change of the settings made ready before something outside the device is asked to act on it,
// so that keeping it afterwards needs no room: the whole store with the change applied is written
// beside the store's file ("UserDefaults.plist.prepared"), flushed, and commit() renames it into
// place. Until then the store answers as before; a change made meanwhile goes into both files (or
// fails, changing neither). discard() removes it. A prepared change that was neither committed nor
// discarded (the process ended first, or the handle did) is kept by the next start: once the
// outside was asked, the device can't know it did not act.
class PreparedSettingsChange {
public:
    // Made by UserDefaults::prepareObjects only.
    class Key {
        friend class UserDefaults;
        Key() = default;
    };
    PreparedSettingsChange(Key, UserDefaults& store, unsigned long long id) : store_(store), id_(id) {}
    PreparedSettingsChange(const PreparedSettingsChange&) = delete;
    PreparedSettingsChange& operator=(const PreparedSettingsChange&) = delete;
    // Puts the change in place; false (said, naming the file) when the rename fails or the change
    // was discarded or committed already, and then the store keeps what it held.
    bool commit();
    void discard();

private:
    UserDefaults& store_;
    unsigned long long id_;
};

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

    // A change made ready before something outside the device is asked to act on it (see
    // PreparedSettingsChange): nothing when it can't be written (said), or while another change
    // is prepared.
    std::unique_ptr<PreparedSettingsChange> prepareObjects(const Value& changes);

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
    // The prepared change applied over `values` (the store after a change made meanwhile), written
    // as the prepared file's next form ("….prepared-next"); false when it can't be. Caller holds
    // mutex_.
    bool writeNextPreparedLocked(const Value& values);
    friend class PreparedSettingsChange;
    bool commitPrepared(unsigned long long id);
    void discardPrepared(unsigned long long id);
    // A change prepared by a process that ended is put in place (see PreparedSettingsChange).
    void keepLeftPreparedLocked();

    struct Prepared {
        unsigned long long id = 0;
        unsigned generation = 0;
        Value changes;
    };
    std::optional<Prepared> prepared_;
    unsigned long long preparedCount_ = 0;
    std::mutex mutex_;
    Value values_ = Value::object();
    unsigned loadedGeneration_ = ~0u;
};

}  // namespace platform
