#include "platform/foundation/UserDefaults.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/SettingsChangeFile.h"
#include "platform/foundation/StoredFile.h"

namespace platform {
namespace {
std::filesystem::path storePath() { return HomeFolder::preferences() / "UserDefaults.plist"; }
// The prepared change: the keys it sets and removes; the store with it applied, ready to be renamed
// into place by a commit that has no room; that ready form's next one while a change made meanwhile
// is written.
std::filesystem::path changePath() { return HomeFolder::preferences() / "UserDefaults.plist.prepared-change"; }
std::filesystem::path wholePath() { return HomeFolder::preferences() / "UserDefaults.plist.prepared-whole"; }
std::filesystem::path nextWholePath() { return HomeFolder::preferences() / "UserDefaults.plist.prepared-whole-next"; }
// What an earlier version of the program left prepared: the whole store with its change applied,
// and its next form.
std::filesystem::path earlierWholePath() { return HomeFolder::preferences() / "UserDefaults.plist.prepared"; }
std::filesystem::path earlierNextPath() { return HomeFolder::preferences() / "UserDefaults.plist.prepared-next"; }

Value applied(Value values, const Value& changes) { return SettingsChangeFile::applied(std::move(values), changes); }

// Removes a file whose removal decides nothing (a temporary form); a failure is said.
void removeFile(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    if (ec) Log::line("cannot remove " + path.filename().string() + ": " + ec.message());
}

// Removes the prepared change's own file: once it is gone no later start applies the change again.
// False (said) when it stays.
bool removeChangeFile() {
    std::error_code ec;
    std::filesystem::remove(changePath(), ec);
    if (!ec) return true;
    Log::line("cannot remove " + changePath().filename().string() + ": " + ec.message() +
              "; the next start applies the change again");
    return false;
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
    keepEarlierPreparedLocked();
    // A damaged file is kept beside the store before any write replaces it: the keys that can
    // still be read out of it are not lost.
    values_ = StoredFile::readDictionary(path);
    keepLeftChangeLocked();
}

bool UserDefaults::changeLocked(const Value& changes) {
    // A value the store already holds, of the same kind, is not written again: a start on a full
    // disk keeps the file it has.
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
    // does: committing it must not lose what was kept meanwhile.
    const bool mirrored = prepared_ && prepared_->whole;
    if ((!mirrored || StoredFile::writeDictionary(nextWholePath(), applied(values_, prepared_->changes))) &&
        StoredFile::writeDictionary(storePath(), values_)) {
        if (mirrored && ::rename(nextWholePath().c_str(), wholePath().c_str()) != 0) {
            // The ready form now lacks a change the store kept: the commit applies the change
            // itself instead.
            Log::line("cannot put " + nextWholePath().filename().string() + " in place: " + std::strerror(errno) +
                      "; the prepared change is committed without it");
            removeFile(nextWholePath());
            removeFile(wholePath());
            prepared_->whole = false;
        }
        // The store's file now holds the change a start could not write: it is kept.
        if (left_ && removeChangeFile()) left_.reset();
        return true;
    }
    if (mirrored) removeFile(nextWholePath());
    // The file keeps what it had (the write is atomic); so does the store.
    for (const auto& [key, value] : before) {
        if (value) values_[key] = *value;
        else values_.erase(key);
    }
    return false;
}

void UserDefaults::keepEarlierPreparedLocked() {
    // An earlier version prepared a change as the whole store with it applied, and put it in place
    // at its next start: its homes rely on that, so it is done as that version did. The next form
    // is the newer when both are there: the process ended while a change made meanwhile was being
    // written.
    for (const auto& left : {earlierNextPath(), earlierWholePath()}) {
        removeStaleWriteTemporaries(left);
        // Never a link or a folder in the store's place.
        if (!SettingsChangeFile::plainFileAt(left)) continue;
        // A prepared file is written whole before it is named; one that does not read is passed
        // over (kept aside, said) and the store keeps its own file.
        if (StoredFile::readDictionary(left).empty()) continue;
        if (::rename(left.c_str(), storePath().c_str()) == 0) {
            Log::line(storePath().filename().string() + ": kept the change an earlier version prepared");
        } else {
            Log::line("cannot put " + left.filename().string() + " in place: " + std::strerror(errno));
        }
        break;
    }
    removeFile(earlierNextPath());
    removeFile(earlierWholePath());
}

void UserDefaults::keepLeftChangeLocked() {
    // The ready forms were for the ended process's commit: the store may have changed since (an
    // earlier version run on the home keeps its own changes in it).
    for (const auto& ready : {nextWholePath(), wholePath()}) {
        removeStaleWriteTemporaries(ready);
        removeFile(ready);
    }
    removeStaleWriteTemporaries(changePath());
    auto change = SettingsChangeFile::read(changePath());
    if (!change) return;
    // Once the outside was asked, the device can't know it did not act: the change is kept, over
    // what the store holds now.
    Value result = applied(values_, *change);
    if (result == values_ || StoredFile::writeDictionary(storePath(), result)) {
        values_ = std::move(result);
        Log::line(storePath().filename().string() + ": kept the change prepared before the process ended");
        removeChangeFile();
        return;
    }
    // It can't be written now (said by the write): its file stays for the next start, and the
    // store answers with it, as that start will keep it. The first change the store writes keeps it.
    Log::line(changePath().filename().string() + ": the change prepared before the process ended waits for room");
    values_ = std::move(result);
    left_ = std::move(*change);
}

std::unique_ptr<PreparedSettingsChange> UserDefaults::prepareObjects(const Value& changes) {
    if (!changes.is_object()) return nullptr;
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    if (prepared_) {
        Log::line(changePath().filename().string() + ": another change is prepared already");
        return nullptr;
    }
    if (left_) {
        Log::line(changePath().filename().string() + ": the change prepared before the last start is not kept yet");
        return nullptr;
    }
    // The ready form first, the change last: the change's file is what a later start keeps, and a
    // ready form without it is removed there.
    if (!StoredFile::writeDictionary(wholePath(), applied(values_, changes))) return nullptr;
    if (!SettingsChangeFile::write(changePath(), changes)) {
        removeFile(wholePath());
        return nullptr;
    }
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
    if (prepared.whole) {
        if (::rename(wholePath().c_str(), storePath().c_str()) == 0) {
            values_ = std::move(result);
            removeChangeFile();
            return true;
        }
        Log::line("cannot put " + wholePath().filename().string() + " in place: " + std::strerror(errno));
        removeFile(wholePath());
    }
    if (StoredFile::writeDictionary(storePath(), result)) {
        values_ = std::move(result);
        removeChangeFile();
        return true;
    }
    // The outside was asked: the change stays in its file for the next start, and the store
    // answers with it, as that start will keep it.
    Log::line(changePath().filename().string() + ": the committed change waits for room");
    values_ = std::move(result);
    left_ = prepared.changes;
    return true;
}

void UserDefaults::discardPrepared(unsigned long long id) {
    std::lock_guard lock(mutex_);
    if (!prepared_ || prepared_->id != id) return;
    if (prepared_->generation == HomeFolder::generation()) {
        // The change's file first: a ready form left alone is removed by the next start.
        removeChangeFile();
        removeFile(wholePath());
    }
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
    for (const auto& path : {storePath(), changePath(), wholePath(), nextWholePath(), earlierWholePath(), earlierNextPath()})
        std::filesystem::remove(path, ec);
    loadedGeneration_ = HomeFolder::generation();
}

}  // namespace platform
