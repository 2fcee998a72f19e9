/*
 * Fills, archives, restores and writes back records through the field tables their classes
 * declare, so that no routine here knows a concrete field. JSON comes in by looking up each key's
 * field, while archiving and restoring walk the tables from the class to its bases. An archive
 * wraps the fields with the class name, which unarchiveObject looks up in a registry shared by the
 * process to build the object before restoring it. The remaining helpers read loose JSON values as
 * the types the field codecs need.
 */
#include "core/util/BaseObject.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "core/util/ValuePath.h"

namespace {

constexpr const char* kClassKey = "$class";
constexpr const char* kFieldsKey = "$fields";

struct ClassRegistry {
    std::mutex mutex;
    std::map<std::string, std::function<std::shared_ptr<BaseObject>()>> factories;
};

// Built on first use, so that record classes registering during static initialization find it
// ready whatever the order of the source files.
ClassRegistry& registry() {
    static ClassRegistry instance;
    return instance;
}

bool isIgnored(const std::vector<std::string>& ignored, const std::string& name) {
    return std::find(ignored.begin(), ignored.end(), name) != ignored.end();
}

}  // namespace

void BaseObject::setValuesWithJson(const Value& dict, bool excludeKeyWord) {
    if (!dict.is_object()) return;
    for (const auto& [key, value] : dict.items()) {
        // "id" is also handled under its own name below, so a record without an "id" field still
        // gets it in setValueForUndefinedKey.
        if (excludeKeyWord && key == "id") {
            if (const FieldSpec* spec = fieldNamed("identifer")) spec->fill(*this, value, excludeKeyWord);
        }
        if (const FieldSpec* spec = fieldNamed(key)) spec->fill(*this, value, excludeKeyWord);
        else setValueForUndefinedKey(value, key);
    }
}

void BaseObject::setValueForUndefinedKey(const Value&, const std::string&) {}

void BaseObject::encodeFields(Value& coder) const {
    const auto ignored = ignoredKeys();
    // Base records are walked after the class itself; a name the class declares again wins.
    walkFieldTables([&](const FieldTable& table) {
        for (const auto& spec : table) {
            if (isIgnored(ignored, spec.name) || coder.contains(spec.name)) continue;
            coder[spec.name] = spec.encode(*this);
        }
    });
}

void BaseObject::codeDataWithCoder(Value& coder, bool isEncoding) {
    if (!isEncoding) {
        encodeFields(coder);
        return;
    }
    if (!coder.is_object()) return;
    const auto ignored = ignoredKeys();
    // Names already decoded, so that a base field does not take the value again when the class
    // declares the same name.
    std::vector<std::string> restored;
    walkFieldTables([&](const FieldTable& table) {
        for (const auto& spec : table) {
            if (!spec.decode || isIgnored(ignored, spec.name) || isIgnored(restored, spec.name)) continue;
            auto it = coder.find(spec.name);
            // A field absent from the archive keeps its present value, so an archive made before
            // the field was declared still restores.
            if (it == coder.end()) continue;
            spec.decode(*this, *it);
            restored.push_back(spec.name);
        }
    });
}

Value BaseObject::encodeWithCoder() const {
    Value fields = Value::object();
    encodeFields(fields);
    return Value{{kClassKey, className()}, {kFieldsKey, std::move(fields)}};
}

bool BaseObject::restoreWithCoder(const Value& archive) {
    if (!isArchive(archive) || archivedClassName(archive) != className()) return false;
    // A copy, because codeDataWithCoder takes a reference it may write to and the archive is
    // const.
    Value fields = archive.at(kFieldsKey);
    codeDataWithCoder(fields, true);
    return true;
}

Value BaseObject::toJson() const {
    Value dict = Value::object();
    // ignoredKeys is not asked here: fields kept out of archives still appear in the JSON.
    walkFieldTables([&](const FieldTable& table) {
        for (const auto& spec : table)
            if (!dict.contains(spec.name)) dict[spec.name] = spec.toJson(*this);
    });
    return dict;
}

bool BaseObject::isArchive(const Value& value) {
    // Exactly the two keys are required, so a dictionary that has them among others is not taken
    // for an archive.
    if (!value.is_object() || value.size() != 2) return false;
    auto name = value.find(kClassKey);
    auto fields = value.find(kFieldsKey);
    return name != value.end() && name->is_string() && fields != value.end() && fields->is_object();
}

std::string BaseObject::archivedClassName(const Value& archive) {
    return isArchive(archive) ? archive.at(kClassKey).get<std::string>() : std::string();
}

bool BaseObject::registerClass(const std::string& name, std::function<std::shared_ptr<BaseObject>()> factory) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    // emplace keeps the first factory given for a name and answers false for a second one.
    return r.factories.emplace(name, std::move(factory)).second;
}

std::shared_ptr<BaseObject> BaseObject::unarchiveObject(const Value& archive) {
    if (!isArchive(archive)) return nullptr;
    // The factory is copied out and run after the lock is released: restoring a nested record
    // comes back into this method, and locking the same mutex again on one thread would be
    // undefined.
    std::function<std::shared_ptr<BaseObject>()> factory;
    {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        auto it = r.factories.find(archivedClassName(archive));
        if (it == r.factories.end()) return nullptr;
        factory = it->second;
    }
    auto object = factory();
    if (!object || !object->restoreWithCoder(archive)) return nullptr;
    return object;
}

bool BaseObject::booleanOfValue(const Value& value) {
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number()) return value.get<double>() != 0;
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        auto start = text.find_first_not_of(" \t\r\n");
        if (start == std::string::npos) return false;
        char c = text[start];
        // The first letter alone decides for "Yes" or "true"; other text counts by the integer it
        // starts with.
        if (c == 'Y' || c == 'y' || c == 'T' || c == 't') return true;
        return leadingInteger(text) != 0;
    }
    return false;
}

// A tagged date and a plain number are both read as seconds since 1970; other values give no date.
BaseObject::Date BaseObject::dateOfValue(const Value& value) {
    double seconds = 0;
    if (platform::isDateValue(value)) seconds = platform::dateValueSeconds(value);
    else if (value.is_number()) seconds = value.get<double>();
    else return std::nullopt;
    // Beyond what a wall time holds (its nanoseconds reach about the years 1678 to 2262): no date.
    constexpr double kLimitSeconds =
        static_cast<double>(std::chrono::duration_cast<std::chrono::seconds>(platform::Clock::WallTime::duration::max()).count() - 1);
    // NaN compares false with the limit, so it has to be caught by isfinite before llround and the
    // conversion to nanoseconds, which could overflow.
    if (!std::isfinite(seconds) || std::fabs(seconds) > kLimitSeconds) return std::nullopt;
    // Microseconds: what a seconds-as-real value carries faithfully for present-day dates.
    auto micros = std::chrono::microseconds(std::llround(seconds * 1e6));
    return platform::Clock::WallTime(std::chrono::duration_cast<platform::Clock::WallTime::duration>(micros));
}

Value BaseObject::valueOfDate(const Date& date) {
    if (!date) return Value();
    return platform::makeDateValue(std::chrono::duration<double>(date->time_since_epoch()).count());
}

namespace record_detail {

// A value with no text form empties the field instead of leaving the old text, and the answer is
// false.
bool fillText(std::string& field, const Value& value) {
    auto text = textOfValue(value);
    field = text ? *text : std::string();
    return text.has_value();
}

long long integerReading(const Value& value) {
    auto n = integerOfValue(value);
    return n ? *n : 0;
}

double realReading(const Value& value) {
    auto n = realOfValue(value);
    return n ? *n : 0.0;
}

// Text gives its characters as they are, with no decoding; a value that is neither binary nor text
// gives no bytes.
BaseObject::Bytes bytesOfValue(const Value& value) {
    if (value.is_binary()) return value.get_binary();
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        return BaseObject::Bytes(text.begin(), text.end());
    }
    return {};
}

// Elements without a text form are left out, so the list can be shorter than the array and
// positions may shift.
std::vector<std::string> textsOfValue(const Value& value) {
    std::vector<std::string> texts;
    if (!value.is_array()) return texts;
    for (const auto& element : value)
        if (auto text = textOfValue(element)) texts.push_back(std::move(*text));
    return texts;
}

}  // namespace record_detail
