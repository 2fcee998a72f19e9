#pragma once
// Typed getters on reply dictionaries. A key containing "." reaches into nested dictionaries, one
// segment per level. Absent, null and wrongly typed values give the default.
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

using platform::Value;

// The value at a key path, or nothing when a segment finds nothing (null counts as a value here).
const Value* valueAtPath(const Value& dict, const std::string& keyPath);

// Number → its integer value (fraction dropped); text → its leading integer (0 when none);
// otherwise the default. The 32-bit form wraps as a 32-bit reading does.
long long intValue(const Value& dict, const std::string& keyPath, long long defaultValue = 0);
long long longValue(const Value& dict, const std::string& keyPath, long long defaultValue = 0);
// An id: a number's integer value, or a text of plain decimal digits (platform::decimalValue);
// anything else, a text such as "12'3" included, reads 0, which names no record.
long long idValue(const Value& dict, const std::string& keyPath);
long long idOfValue(const Value& v);
float floatValue(const Value& dict, const std::string& keyPath, float defaultValue = 0.0f);
// Number → its text (12 → "12", 1.5 → "1.5", true → "1"); text → itself; otherwise the default.
std::string strValue(const Value& dict, const std::string& keyPath, const std::string& defaultValue);
std::optional<std::string> strValue(const Value& dict, const std::string& keyPath);
// The value when it is an array, else nothing.
std::optional<Value> arrayValue(const Value& dict, const std::string& keyPath);
// A page of a paged list: the list's records (dictionaries) in order, elements that are no record
// (numbers, texts, nulls) left out. Nothing for a value that is no list and for a list with elements
// none of which is a record: such an answer is no page. An empty list is an empty page.
std::optional<Value> recordsOf(const Value& list);
// recordsOf the value at a key path of a dictionary; nothing when there is none.
std::optional<Value> recordsAt(const Value& dict, const std::string& keyPath);

// The rules above for a single value rather than a dictionary entry.
std::optional<std::string> textOfValue(const Value& v);
std::optional<long long> integerOfValue(const Value& v);
std::optional<double> realOfValue(const Value& v);
// The leading integer / real number of a text (0 when it does not start with one).
long long leadingInteger(const std::string& text);
double leadingReal(const std::string& text);
