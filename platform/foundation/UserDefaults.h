#pragma once
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace platform {

class UserDefaults;

// A change of the settings made ready before something outside the device is asked to act on it.
// It is written beside the store's file as one ready form ("UserDefaults.plist.prepared"): the
// whole store with the change applied, and the change itself under a key of its own, so that
// commit() needs no room: it renames the ready form into place. The ready form's name is the one an
// earlier version of the program kept its own prepared change under and put in place at its next
// start: while it is there, a start of either version keeps the change, and once it is gone
// neither does. Until the commit the store answers as before; a change made meanwhile goes into the
// store and the ready form (or fails, changing neither). discard() removes the ready form. A
// prepared change that was neither committed nor discarded (the process ended first, or the handle
// did) is kept by the next start: once the outside was asked, the device can't know it did not
// act. That start applies the change over what the store holds then, so that what another writer
// stored meanwhile is kept; when the result can't be written, the ready form stays for the start
// after, the store answering with the change meanwhile.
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
    // Puts the change in place; false when it was discarded or committed already (or prepared in
    // another home), and then the store keeps what it held. A change the store's file can't take
    // now (no ready form and no room) stays in its file for the next start, said; the store
    // answers with it meanwhile.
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
    // PreparedSettingsChange): nothing when it can't be written (said), while another change is
    // prepared, or while one left by an ended process waits for room.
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
    friend class PreparedSettingsChange;
    bool commitPrepared(unsigned long long id);
    void discardPrepared(unsigned long long id);
    // Before the store's file is read: an earlier version's ready form (the whole store with its
    // change applied) is put in place as that version did; the change of this version's ready form
    // is returned, to be applied once the store is read. Caller holds mutex_.
    std::optional<Value> keepPreparedLocked();
    // A change prepared by a process that ended (`readyChange`, and the change file of a start of
    // the design that kept it apart) is applied over the store (see PreparedSettingsChange). Caller
    // holds mutex_, after the store's file is read.
    void keepLeftChangeLocked(std::optional<Value> readyChange);
    // Removes what kept left_ for the next start, once the store's file holds it. Caller holds mutex_.
    bool forgetLeftLocked();

    struct Prepared {
        unsigned long long id = 0;
        unsigned generation = 0;
        Value changes;
        bool whole = false;  // its ready form holds every change kept since it was written
    };
    std::optional<Prepared> prepared_;
    // A change an ended process left, which this start could not write: its file stays, the store
    // answers with it, and the first write of the store's file keeps it.
    std::optional<Value> left_;
    unsigned long long preparedCount_ = 0;
    std::mutex mutex_;
    Value values_ = Value::object();
    unsigned loadedGeneration_ = ~0u;
};

}  // namespace platform
