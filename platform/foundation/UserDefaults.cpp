#include "platform/foundation/UserDefaults.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/foundation/DamagedFile.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/SettingsChangeFile.h"
#include "platform/foundation/StoredFile.h"

namespace platform {
namespace {
std::filesystem::path storePath() { return HomeFolder::preferences() / "UserDefaults.plist"; }
// The prepared change's ready form: the whole store with the change applied, and the change itself
// under kChangeKey; its next form while a change made meanwhile is written. These are the names an
// earlier version kept its prepared change under, the whole store with it applied, and put in place
// at its next start: the ready form's presence tells both versions that the change is to be kept.
std::filesystem::path readyPath() { return HomeFolder::preferences() / "UserDefaults.plist.prepared"; }
std::filesystem::path nextReadyPath() { return HomeFolder::preferences() / "UserDefaults.plist.prepared-next"; }
// What a start of a later design left: the change alone, and its ready forms beside it.
std::filesystem::path changePath() { return HomeFolder::preferences() / "UserDefaults.plist.prepared-change"; }
std::filesystem::path wholePath() { return HomeFolder::preferences() / "UserDefaults.plist.prepared-whole"; }
std::filesystem::path nextWholePath() { return HomeFolder::preferences() / "UserDefaults.plist.prepared-whole-next"; }

// The key of a ready form that holds its change (in SettingsChangeFile's form). An earlier version
// puts the ready form in place whole, this key with it: in the store's own file it is a change that
// is applied already, and is dropped.
constexpr const char* kChangeKey = "UserDefaults.preparedChange";

Value applied(Value values, const Value& changes) { return SettingsChangeFile::applied(std::move(values), changes); }

// The ready form of `values` with `changes` applied.
Value readyForm(const Value& values, const Value& changes) {
    Value ready = applied(values, changes);
    ready[kChangeKey] = SettingsChangeFile::encode(changes);
    return ready;
}

// Empties a place whose form has served (DamagedFile::clearPlace): what stays is said.
bool clearPlace(const std::filesystem::path& path, const std::string& why = {}) {
    return DamagedFile::clearPlace(path, why);
}

// Removes the ready forms, the next first: once neither is there no later start, of this version
// or an earlier one, keeps the change. False (said) when one stays.
bool clearReadyForms() {
    const bool next = clearPlace(nextReadyPath(), "; the next start keeps the change again");
    return clearPlace(readyPath(), "; the next start keeps the change again") && next;
}

// A text's leading decimal integer, as stored settings texts are read; the nearest end of the
// range for one past it, 0 for none.
long long leadingInteger(const std::string& text) { return std::strtoll(text.c_str(), nullptr, 10); }
}  // namespace

UserDefaults& UserDefaults::standard() {
    static UserDefaults defaults;
    return defaults;
}

void UserDefaults::loadIfNeeded() {
    auto path = storePath();  // also makes the home folder when none was chosen
    if (loadedGeneration_ == HomeFolder::generation()) return;
    loadedGeneration_ = HomeFolder::generation();
    values_ = Value::object();
    prepared_.reset();  // a change prepared in another home is that home's
    left_.reset();
    removeStaleWriteTemporaries(path);
    std::optional<Value> ready = keepPreparedLocked();
    // A damaged file is kept beside the store before any write replaces it: the keys that can
    // still be read out of it are not lost.
    values_ = StoredFile::readDictionary(path);
    // A ready form put in place whole (by a commit, or by an earlier version's start): its change is
    // in the store already. The key goes from the file too when there is room, so that an earlier
    // version, which keeps every key it finds, never carries it into a ready form of its own.
    if (values_.erase(kChangeKey) > 0) (void)StoredFile::writeDictionary(path, values_);
    keepLeftChangeLocked(std::move(ready));
}

bool UserDefaults::changeLocked(const Value& changes) {
    // A value the store already holds, of the same kind, is not written again: a start on a full
    // disk keeps the file it has.
    if (changes.contains(kChangeKey)) return false;  // the ready form's own key is no setting
    std::vector<std::pair<std::string, std::optional<Value>>> before;
    for (const auto& [key, value] : changes.items()) {
        const auto it = values_.find(key);
        const bool held = value.is_null() ? it == values_.end()
                                          : it != values_.end() && it->type() == value.type() && *it == value;
        if (held) continue;
        before.emplace_back(key, it == values_.end() ? std::nullopt : std::optional<Value>(*it));
        if (value.is_null()) values_.erase(key);
        else values_[key] = value;
    }
    if (before.empty()) return true;
    // While a change is prepared, its ready form takes this change too, before the store's file
    // does: committing it, or a start after the process ended (of this version or an earlier one),
    // must not lose what was kept meanwhile.
    const bool mirrored = prepared_ && prepared_->whole;
    if ((!mirrored || StoredFile::writeDictionary(nextReadyPath(), readyForm(values_, prepared_->changes))) &&
        StoredFile::writeDictionary(storePath(), values_)) {
        if (mirrored && (!DamagedFile::setAsideFolder(readyPath()) ||
                         ::rename(nextReadyPath().c_str(), readyPath().c_str()) != 0)) {
            // The ready form now lacks a change the store kept: the commit applies the change
            // itself instead. The ready form stays until then: it tells a start that the change is
            // to be kept.
            Log::line("cannot put " + nextReadyPath().filename().string() + " in place: " + std::strerror(errno) +
                      "; the prepared change is committed without it");
            clearPlace(nextReadyPath());
            prepared_->whole = false;
        }
        // The store's file now holds the change a start could not write: it is kept.
        if (left_ && forgetLeftLocked()) left_.reset();
        return true;
    }
    if (mirrored) clearPlace(nextReadyPath());
    // The file keeps what it had (the write is atomic); so does the store.
    for (const auto& [key, value] : before) {
        if (value) values_[key] = *value;
        else values_.erase(key);
    }
    return false;
}

std::optional<Value> UserDefaults::keepPreparedLocked() {
    // The next form is the newer when both are there: the process ended while a change made
    // meanwhile was being written into both files.
    removeStaleWriteTemporaries(nextReadyPath());
    removeStaleWriteTemporaries(readyPath());
    for (const auto& left : {nextReadyPath(), readyPath()}) {
        // Never a link, a pipe or a folder in the store's place: kept aside, said.
        if (!SettingsChangeFile::plainFileAt(left)) continue;
        // A ready form is written whole before it is named; one that does not read is passed over
        // (kept aside, said) and the store keeps its own file.
        Value ready = StoredFile::readDictionary(left);
        if (ready.empty()) continue;
        if (const auto it = ready.find(kChangeKey); it != ready.end()) {
            // This version's: its change is applied over what the store holds once it is read, so
            // that what another writer stored meanwhile is kept. The ready forms stay until then.
            if (auto change = SettingsChangeFile::decode(*it)) return change;
            StoredFile::passOver(left, "its change is of no known form");
            continue;
        }
        // An earlier version's (the whole store with its change applied): put in place as that
        // version did.
        if (DamagedFile::setAsideFolder(storePath()) && ::rename(left.c_str(), storePath().c_str()) == 0) {
            Log::line(storePath().filename().string() + ": kept the change an earlier version prepared");
        } else {
            Log::line("cannot put " + left.filename().string() + " in place: " + std::strerror(errno));
        }
        break;
    }
    clearReadyForms();
    return std::nullopt;
}

bool UserDefaults::forgetLeftLocked() {
    // The ready forms first: the change's own file alone is kept by no later start.
    return clearReadyForms() && clearPlace(changePath(), "; the next start applies the change again");
}

void UserDefaults::keepLeftChangeLocked(std::optional<Value> readyChange) {
    // A start of the design that kept the change apart from its ready forms left them: the ready
    // forms were for the ended process's commit, and the store may have changed since.
    for (const auto& ready : {nextWholePath(), wholePath()}) {
        removeStaleWriteTemporaries(ready);
        clearPlace(ready);
    }
    removeStaleWriteTemporaries(changePath());
    auto change = SettingsChangeFile::read(changePath());
    if (readyChange) {
        // Both left (a start of each design ended with its change): the ready form's is the later.
        if (!change) change = Value::object();
        for (const auto& [key, value] : readyChange->items()) (*change)[key] = value;
    }
    if (!change) return;
    // Once the outside was asked, the device can't know it did not act: the change is kept, over
    // what the store holds now.
    Value result = applied(values_, *change);
    if (result == values_ || StoredFile::writeDictionary(storePath(), result)) {
        values_ = std::move(result);
        Log::line(storePath().filename().string() + ": kept the change prepared before the process ended");
        forgetLeftLocked();
        return;
    }
    // It can't be written now (said by the write): its files stay for the next start, and the
    // store answers with it, as that start will keep it. The first change the store writes keeps it.
    Log::line(readyPath().filename().string() + ": the change prepared before the process ended waits for room");
    values_ = std::move(result);
    left_ = std::move(*change);
}

std::unique_ptr<PreparedSettingsChange> UserDefaults::prepareObjects(const Value& changes) {
    if (!changes.is_object() || changes.contains(kChangeKey)) return nullptr;
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    if (prepared_) {
        Log::line(readyPath().filename().string() + ": another change is prepared already");
        return nullptr;
    }
    if (left_) {
        Log::line(readyPath().filename().string() + ": the change prepared before the last start is not kept yet");
        return nullptr;
    }
    // One file, named last: once the ready form is there, a start of this version or an earlier
    // one keeps the change; until then neither does. Whatever stands in its places is kept aside.
    if (!DamagedFile::setAsideUnlessPlainFile(nextReadyPath()) || !DamagedFile::setAsideUnlessPlainFile(readyPath()) ||
        !StoredFile::writeDictionary(readyPath(), readyForm(values_, changes)))
        return nullptr;
    prepared_ = Prepared{++preparedCount_, HomeFolder::generation(), changes, true};
    return std::make_unique<PreparedSettingsChange>(PreparedSettingsChange::Key(), *this, prepared_->id);
}

bool UserDefaults::commitPrepared(unsigned long long id) {
    std::lock_guard lock(mutex_);
    if (!prepared_ || prepared_->id != id) return false;
    const Prepared prepared = std::move(*prepared_);
    prepared_.reset();
    if (prepared.generation != HomeFolder::generation()) return false;
    Value result = applied(values_, prepared.changes);
    // The ready form renamed into place needs no room.
    if (prepared.whole && DamagedFile::setAsideFolder(storePath()) &&
        ::rename(readyPath().c_str(), storePath().c_str()) == 0) {
        values_ = std::move(result);
        // Without the ready form's own key when there is room (see loadIfNeeded); the change is
        // kept either way.
        (void)StoredFile::writeDictionary(storePath(), values_);
        return true;
    }
    if (prepared.whole) Log::line("cannot put " + readyPath().filename().string() + " in place: " + std::strerror(errno));
    if (StoredFile::writeDictionary(storePath(), result)) {
        values_ = std::move(result);
        clearReadyForms();
        return true;
    }
    // The outside was asked: the ready form stays for the next start, and the store answers with
    // the change, as that start will keep it.
    Log::line(readyPath().filename().string() + ": the committed change waits for room");
    values_ = std::move(result);
    left_ = prepared.changes;
    return true;
}

void UserDefaults::discardPrepared(unsigned long long id) {
    std::lock_guard lock(mutex_);
    if (!prepared_ || prepared_->id != id) return;
    if (prepared_->generation == HomeFolder::generation()) clearReadyForms();
    prepared_.reset();
}

bool PreparedSettingsChange::commit() { return store_.commitPrepared(id_); }
void PreparedSettingsChange::discard() { store_.discardPrepared(id_); }

std::optional<Value> UserDefaults::objectForKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return *it;
}

bool UserDefaults::setObject(const std::string& key, const Value& value) {
    Value change = Value::object();
    change[key] = value;
    return setObjects(change);
}

bool UserDefaults::removeObject(const std::string& key) { return setObject(key, Value()); }

bool UserDefaults::setObjects(const Value& changes) {
    if (!changes.is_object()) return false;
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    return changeLocked(changes);
}

bool UserDefaults::boolForKey(const std::string& key) {
    auto v = objectForKey(key);
    if (!v) return false;
    if (v->is_boolean()) return v->get<bool>();
    if (v->is_number()) return v->get<double>() != 0;
    if (v->is_string()) {
        const auto& s = v->get_ref<const std::string&>();
        if (s.empty()) return false;
        char c = s[0];
        if (c == 'Y' || c == 'y' || c == 'T' || c == 't') return true;
        return leadingInteger(s) != 0;
    }
    return false;
}

long long UserDefaults::integerForKey(const std::string& key) {
    auto v = objectForKey(key);
    if (!v) return 0;
    if (v->is_boolean()) return v->get<bool>() ? 1 : 0;
    if (v->is_number_integer()) return v->get<long long>();
    if (v->is_number()) {
        // A stored number past the integers' range (or not finite) reads as 0.
        const double d = v->get<double>();
        return std::isfinite(d) && d > -9.2e18 && d < 9.2e18 ? static_cast<long long>(d) : 0;
    }
    if (v->is_string()) return leadingInteger(v->get_ref<const std::string&>());
    return 0;
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) {
    auto v = objectForKey(key);
    if (!v) return std::nullopt;
    if (v->is_string()) return v->get<std::string>();
    if (v->is_number_integer()) return std::to_string(v->get<long long>());
    if (v->is_number_unsigned()) return std::to_string(v->get<unsigned long long>());
    if (v->is_number_float()) {
        std::string s = v->dump();
        return s;
    }
    if (v->is_boolean()) return std::string(v->get<bool>() ? "1" : "0");
    return std::nullopt;
}

bool UserDefaults::synchronize() {
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    return true;
}

Value UserDefaults::dictionaryRepresentation() {
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    return values_;
}

void UserDefaults::resetForTesting() {
    std::lock_guard lock(mutex_);
    values_ = Value::object();
    prepared_.reset();
    left_.reset();
    std::error_code ec;
    for (const auto& path : {storePath(), readyPath(), nextReadyPath(), changePath(), wholePath(), nextWholePath()})
        std::filesystem::remove_all(path, ec);
    loadedGeneration_ = HomeFolder::generation();
}

}  // namespace platform
