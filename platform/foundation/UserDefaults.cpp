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
#include "platform/foundation/StoredFile.h"

namespace platform {
namespace {
std::filesystem::path storePath() { return HomeFolder::preferences() / "UserDefaults.plist"; }
// The prepared change, and its next form while a change made meanwhile is written.
std::filesystem::path preparedPath() { return HomeFolder::preferences() / "UserDefaults.plist.prepared"; }
std::filesystem::path nextPreparedPath() { return HomeFolder::preferences() / "UserDefaults.plist.prepared-next"; }

// The values with the changes applied (a null value removing its key).
Value applied(Value values, const Value& changes) {
    for (const auto& [key, value] : changes.items()) {
        if (value.is_null()) values.erase(key);
        else values[key] = value;
    }
    return values;
}

void removeFile(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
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
    removeStaleWriteTemporaries(path);
    keepLeftPreparedLocked();
    // A damaged file is kept beside the store before any write replaces it: the keys that can
    // still be read out of it are not lost.
    values_ = StoredFile::readDictionary(path);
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
    // While a change is prepared, its file takes this change too, before the store's file does:
    // committing it must not lose what was kept meanwhile.
    const bool mirrored = prepared_ && prepared_->generation == HomeFolder::generation();
    if ((!mirrored || writeNextPreparedLocked(values_)) && StoredFile::writeDictionary(storePath(), values_)) {
        if (mirrored && ::rename(nextPreparedPath().c_str(), preparedPath().c_str()) != 0) {
            // The prepared file now lacks a change the store kept: it can't be committed.
            Log::line("cannot put " + nextPreparedPath().filename().string() + " in place: " + std::strerror(errno) +
                      "; the prepared change is dropped");
            removeFile(nextPreparedPath());
            removeFile(preparedPath());
            prepared_.reset();
        }
        return true;
    }
    if (mirrored) removeFile(nextPreparedPath());
    // The file keeps what it had (the write is atomic); so does the store.
    for (const auto& [key, value] : before) {
        if (value) values_[key] = *value;
        else values_.erase(key);
    }
    return false;
}

bool UserDefaults::writeNextPreparedLocked(const Value& values) {
    return StoredFile::writeDictionary(nextPreparedPath(), applied(values, prepared_->changes));
}

void UserDefaults::keepLeftPreparedLocked() {
    // The next form is the newer when both are there: the process ended while a change made
    // meanwhile was being written.
    for (const auto& left : {nextPreparedPath(), preparedPath()}) {
        removeStaleWriteTemporaries(left);
        struct stat st {};
        if (::lstat(left.c_str(), &st) != 0) continue;
        // A prepared file is written whole before it is named; one that does not read is passed
        // over (kept aside, said) and the store keeps its own file.
        if (StoredFile::readDictionary(left).empty()) continue;
        if (::rename(left.c_str(), storePath().c_str()) == 0) {
            Log::line(storePath().filename().string() + ": kept the change prepared before the process ended");
        } else {
            Log::line("cannot put " + left.filename().string() + " in place: " + std::strerror(errno));
        }
        break;
    }
    removeFile(nextPreparedPath());
    removeFile(preparedPath());
}

std::unique_ptr<PreparedSettingsChange> UserDefaults::prepareObjects(const Value& changes) {
    if (!changes.is_object()) return nullptr;
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    if (prepared_) {
        Log::line(preparedPath().filename().string() + ": another change is prepared already");
        return nullptr;
    }
    if (!StoredFile::writeDictionary(preparedPath(), applied(values_, changes))) return nullptr;
    prepared_ = Prepared{++preparedCount_, HomeFolder::generation(), changes};
    return std::make_unique<PreparedSettingsChange>(PreparedSettingsChange::Key(), *this, prepared_->id);
}

bool UserDefaults::commitPrepared(unsigned long long id) {
    std::lock_guard lock(mutex_);
    if (!prepared_ || prepared_->id != id) return false;
    const Prepared prepared = std::move(*prepared_);
    prepared_.reset();
    if (prepared.generation != HomeFolder::generation()) return false;
    if (::rename(preparedPath().c_str(), storePath().c_str()) != 0) {
        Log::line("cannot put " + preparedPath().filename().string() + " in place: " + std::strerror(errno));
        removeFile(preparedPath());
        return false;
    }
    values_ = applied(std::move(values_), prepared.changes);
    return true;
}

void UserDefaults::discardPrepared(unsigned long long id) {
    std::lock_guard lock(mutex_);
    if (!prepared_ || prepared_->id != id) return;
    if (prepared_->generation == HomeFolder::generation()) removeFile(preparedPath());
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
    std::error_code ec;
    std::filesystem::remove(storePath(), ec);
    std::filesystem::remove(preparedPath(), ec);
    std::filesystem::remove(nextPreparedPath(), ec);
    loadedGeneration_ = HomeFolder::generation();
}

}  // namespace platform
