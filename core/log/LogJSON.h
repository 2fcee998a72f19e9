#pragma once
// LogJSON: the dictionary form of a record that the log service receives. Only the fields that the
// record's own class declares go in, in declaration order, each as its text form: a number as its
// decimal text, a text unchanged, a date as "yyyy-MM-dd HH:mm:ss +0000" (UTC), an absent value as
// "(null)"; a dictionary or an array goes in as a copy.
#include <memory>
#include <optional>

#include "core/util/BaseObject.h"

class LogJSON {
public:
    LogJSON() = delete;

    template <class T>
    static std::optional<Value> dictionaryWithModel(const T* model) {
        if (!model) return std::nullopt;
        return dictionaryWithFields(*model, T::fields());
    }
    template <class T>
    static std::optional<Value> dictionaryWithModel(const std::shared_ptr<T>& model) {
        return dictionaryWithModel(model.get());
    }

    // The dictionary of the given fields of the object.
    static Value dictionaryWithFields(const BaseObject& object, const FieldTable& fields);
    // The text form of one archived field value ("%@").
    static Value textFormOfValue(const Value& value);
    // "yyyy-MM-dd HH:mm:ss +0000" of a moment, in UTC.
    static std::string dateText(::platform::Clock::WallTime time);
};
