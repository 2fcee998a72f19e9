#pragma once
// BaseObject: the base of the JSON-backed records (advertisement items, book lists, log records...).
//
// A record declares each field once, in a field table; filling from a reply dictionary, archiving
// for the object cache, restoring from an archive and writing back to JSON all walk that table.
//
// How to declare a record
// -----------------------
//     class AdvertiseItem : public Record<AdvertiseItem> {
//     public:
//         static constexpr const char* kClassName = "AdvertiseItem";  // archives carry it: keep it unique
//         std::string identifer;                 // filled from "id" by initWithJsonExcludeKeyWord
//         std::string title;                     // text field: a number arriving becomes its text
//         int methodCode = 0;                    // number fields take a value's numeric reading
//         std::shared_ptr<AdvertiseItem> parent; // nested record: filled from a dictionary
//         std::vector<std::shared_ptr<AdvertiseItem>> children;  // filled from an array of them
//
//         static void declareFields(Fields<AdvertiseItem>& f) {
//             f("identifer", &AdvertiseItem::identifer)
//              ("title", &AdvertiseItem::title)
//              ("methodCode", &AdvertiseItem::methodCode)
//              ("parent", &AdvertiseItem::parent)
//              ("children", &AdvertiseItem::children);
//         }
//     };
//
//     auto item = AdvertiseItem::initWithJsonExcludeKeyWord(reply["info"]);
//     Value archive = item->encodeWithCoder();                       // for CacheManager
//     auto again = AdvertiseItem::initWithCoder(archive);             // nullptr for another class
//
// The field's name is the JSON key it is filled from and the name it is archived under; name the
// member freely where the key is not a C++ name (`f("class", &X::className_)`). The kind of a field
// follows from the member's type:
//     std::string                        text (number → its decimal text: 12 → "12", true → "1")
//     bool                               boolean (number ≠ 0; text "Y…"/"T…" or a leading non-zero)
//     int, long long, other integers     integer (numeric reading; a text's leading integer; else 0)
//     enums                              integer of the underlying type
//     double, float                      real number
//     BaseObject::Date                   date (optional wall time; kept to the microsecond)
//     BaseObject::Bytes                  raw bytes
//     std::vector<std::string>           list of texts
//     Value                              any JSON value, kept as it is (dictionaries, arrays...)
//     std::shared_ptr<R>                 nested record R (R derives from BaseObject)
//     std::vector<std::shared_ptr<R>>    list of nested records
// `f.untyped("key", &X::member)` declares a Value field that is filled and archived but never
// restored, as untyped object fields have always behaved.
//
// A record deriving from another record names it: `class Special : public Record<Special, Base>`,
// declares only its own fields, and the walk covers its own fields first, then the base record's.
// Override `ignoredKeys` to keep fields out of archives, and `setValueForUndefinedKey` to take keys
// that name no field (the base ignores them).
//
// Archives are Values {"$class": name, "$fields": {field: value...}}; dates inside them are tagged
// with platform::makeDateValue, bytes are JSON binary. An archive restores only into its own class;
// a nested record field takes an archived record whose class is the declared one or derives from it
// (any other class leaves the field empty).
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/runtime/Clock.h"

using platform::Value;

class BaseObject;

enum class FieldKind { Text, Boolean, Integer, Real, Date, Bytes, TextList, Value, Untyped, Model, ModelList };

// One declared field, with the routines that fill, archive, restore and write it back.
struct FieldSpec {
    std::string name;
    FieldKind kind;
    std::function<void(BaseObject&, const Value&, bool excludeKeyWord)> fill;
    std::function<Value(const BaseObject&)> encode;
    std::function<void(BaseObject&, const Value&)> decode;  // empty: the field is not restored
    std::function<Value(const BaseObject&)> toJson;
};
using FieldTable = std::vector<FieldSpec>;

class BaseObject {
public:
    using Date = std::optional<platform::Clock::WallTime>;
    using Bytes = std::vector<std::uint8_t>;

    virtual ~BaseObject() = default;

    // The record's class name, as archives carry it.
    virtual std::string className() const = 0;

    // Sets every key of the dictionary into the field of the same name; with `excludeKeyWord` the
    // value of "id" also goes into `identifer`. Keys without a field go to setValueForUndefinedKey.
    // A value that is not a dictionary sets nothing.
    void setValuesWithJson(const Value& dict, bool excludeKeyWord = false);
    // Takes a key that names no field; does nothing here.
    virtual void setValueForUndefinedKey(const Value& value, const std::string& key);
    // Names of fields that archiving skips; none here.
    virtual std::vector<std::string> ignoredKeys() const { return {}; }

    // The archive of every field ({"$class", "$fields"}).
    Value encodeWithCoder() const;
    // Restores the fields from an archive of this very class; false (nothing changed) otherwise.
    bool restoreWithCoder(const Value& archive);
    // The fields as a plain JSON dictionary, keyed by field name (nested records as dictionaries,
    // dates as seconds since 1970).
    Value toJson() const;

    // The record of whatever registered class an archive holds, restored; nullptr when the value is
    // not an archive or its class is unknown.
    static std::shared_ptr<BaseObject> unarchiveObject(const Value& archive);
    static bool isArchive(const Value& value);
    static std::string archivedClassName(const Value& archive);
    // Makes a class known to unarchiveObject (Record does this for every record class).
    static bool registerClass(const std::string& name, std::function<std::shared_ptr<BaseObject>()> factory);

    // Helpers of the field codecs.
    static bool booleanOfValue(const Value& value);
    static Date dateOfValue(const Value& value);
    static Value valueOfDate(const Date& date);

protected:
    BaseObject() = default;
    BaseObject(const BaseObject&) = default;
    BaseObject& operator=(const BaseObject&) = default;

    // Visits the field table of the object's class, then those of its base records.
    virtual void walkFieldTables(const std::function<void(const FieldTable&)>&) const {}
    // The declared field of that name (own class first), or nullptr.
    virtual const FieldSpec* fieldNamed(const std::string&) const { return nullptr; }
    // The one routine behind archiving and restoring: `isEncoding` is false when archiving into
    // `coder` and true when restoring from it, as the archiving routines have always called it.
    void codeDataWithCoder(Value& coder, bool isEncoding);
    void encodeFields(Value& coder) const;
};

// Restores an archived record into a field declared as shared_ptr<T>.
template <class T>
std::shared_ptr<T> restoreRecord(const Value& archive) {
    if (!BaseObject::isArchive(archive)) return nullptr;
    if (auto any = BaseObject::unarchiveObject(archive)) return std::dynamic_pointer_cast<T>(any);
    if (BaseObject::archivedClassName(archive) != T::kClassName) return nullptr;
    auto object = std::make_shared<T>();
    if (!object->restoreWithCoder(archive)) return nullptr;
    return object;
}

// Lists of records to and from a Value (for the object cache).
template <class T>
Value archiveModels(const std::vector<std::shared_ptr<T>>& models) {
    Value list = Value::array();
    for (const auto& m : models)
        if (m) list.push_back(m->encodeWithCoder());
    return list;
}

template <class T>
std::vector<std::shared_ptr<T>> unarchiveModels(const Value& list) {
    std::vector<std::shared_ptr<T>> models;
    if (!list.is_array()) return models;
    for (const auto& archive : list)
        if (auto m = restoreRecord<T>(archive)) models.push_back(std::move(m));
    return models;
}

namespace record_detail {

template <class T> struct IsRecordPtr : std::false_type {};
template <class T> struct IsRecordPtr<std::shared_ptr<T>> : std::is_base_of<BaseObject, T> {};
template <class T> struct IsRecordList : std::false_type {};
template <class T> struct IsRecordList<std::vector<std::shared_ptr<T>>> : std::is_base_of<BaseObject, T> {};

bool fillText(std::string& field, const Value& value);
long long integerReading(const Value& value);
double realReading(const Value& value);
BaseObject::Bytes bytesOfValue(const Value& value);
std::vector<std::string> textsOfValue(const Value& value);

// How one member type is filled, archived, restored and written back.
template <class M, class = void>
struct Codec {
    static_assert(sizeof(M) == 0, "unsupported field type: see the list in BaseObject.h");
};

template <>
struct Codec<std::string> {
    static constexpr FieldKind kind = FieldKind::Text;
    static void fill(std::string& m, const Value& v, bool) { fillText(m, v); }
    static Value encode(const std::string& m) { return m; }
    static void decode(std::string& m, const Value& v) { if (v.is_string()) m = v.get<std::string>(); }
    static Value toJson(const std::string& m) { return m; }
};

template <>
struct Codec<bool> {
    static constexpr FieldKind kind = FieldKind::Boolean;
    static void fill(bool& m, const Value& v, bool) { m = BaseObject::booleanOfValue(v); }
    static Value encode(bool m) { return m; }
    static void decode(bool& m, const Value& v) {
        if (v.is_boolean() || v.is_number()) m = BaseObject::booleanOfValue(v);
    }
    static Value toJson(bool m) { return m; }
};

template <class M>
struct Codec<M, std::enable_if_t<(std::is_integral_v<M> && !std::is_same_v<M, bool>) || std::is_enum_v<M>>> {
    static constexpr FieldKind kind = FieldKind::Integer;
    static void fill(M& m, const Value& v, bool) { m = static_cast<M>(integerReading(v)); }
    static Value encode(const M& m) {
        if constexpr (std::is_enum_v<M>) return static_cast<std::underlying_type_t<M>>(m);
        else return m;
    }
    static void decode(M& m, const Value& v) {
        if (v.is_number() || v.is_boolean()) m = static_cast<M>(integerReading(v));
    }
    static Value toJson(const M& m) { return encode(m); }
};

template <class M>
struct Codec<M, std::enable_if_t<std::is_floating_point_v<M>>> {
    static constexpr FieldKind kind = FieldKind::Real;
    static void fill(M& m, const Value& v, bool) { m = static_cast<M>(realReading(v)); }
    static Value encode(M m) { return m; }
    static void decode(M& m, const Value& v) { if (v.is_number()) m = static_cast<M>(v.get<double>()); }
    static Value toJson(M m) { return m; }
};

template <>
struct Codec<BaseObject::Date> {
    static constexpr FieldKind kind = FieldKind::Date;
    static void fill(BaseObject::Date& m, const Value& v, bool) { m = BaseObject::dateOfValue(v); }
    static Value encode(const BaseObject::Date& m) { return BaseObject::valueOfDate(m); }
    static void decode(BaseObject::Date& m, const Value& v) {
        if (platform::isDateValue(v)) m = BaseObject::dateOfValue(v);
    }
    static Value toJson(const BaseObject::Date& m) {
        return m ? Value(std::chrono::duration<double>(m->time_since_epoch()).count()) : Value();
    }
};

template <>
struct Codec<BaseObject::Bytes> {
    static constexpr FieldKind kind = FieldKind::Bytes;
    static void fill(BaseObject::Bytes& m, const Value& v, bool) { m = bytesOfValue(v); }
    static Value encode(const BaseObject::Bytes& m) { return Value::binary(m); }
    static void decode(BaseObject::Bytes& m, const Value& v) { if (v.is_binary()) m = v.get_binary(); }
    static Value toJson(const BaseObject::Bytes& m) { return Value::binary(m); }
};

template <>
struct Codec<std::vector<std::string>> {
    static constexpr FieldKind kind = FieldKind::TextList;
    static void fill(std::vector<std::string>& m, const Value& v, bool) { m = textsOfValue(v); }
    static Value encode(const std::vector<std::string>& m) { return m; }
    static void decode(std::vector<std::string>& m, const Value& v) { if (v.is_array()) m = textsOfValue(v); }
    static Value toJson(const std::vector<std::string>& m) { return m; }
};

template <>
struct Codec<Value> {
    static constexpr FieldKind kind = FieldKind::Value;
    static void fill(Value& m, const Value& v, bool) { m = v; }
    static Value encode(const Value& m) { return m; }
    static void decode(Value& m, const Value& v) { m = v; }
    static Value toJson(const Value& m) { return m; }
};

template <class P>
struct Codec<P, std::enable_if_t<IsRecordPtr<P>::value>> {
    using T = typename P::element_type;
    static constexpr FieldKind kind = FieldKind::Model;
    static void fill(P& m, const Value& v, bool excludeKeyWord) {
        m = nullptr;
        if (!v.is_object()) return;
        m = std::make_shared<T>();
        m->setValuesWithJson(v, excludeKeyWord);
    }
    static Value encode(const P& m) { return m ? m->encodeWithCoder() : Value(); }
    static void decode(P& m, const Value& v) {
        if (auto restored = restoreRecord<T>(v)) m = std::move(restored);
    }
    static Value toJson(const P& m) { return m ? m->toJson() : Value(); }
};

template <class L>
struct Codec<L, std::enable_if_t<IsRecordList<L>::value>> {
    using T = typename L::value_type::element_type;
    static constexpr FieldKind kind = FieldKind::ModelList;
    static void fill(L& m, const Value& v, bool excludeKeyWord) {
        m.clear();
        if (!v.is_array()) return;
        for (const auto& element : v) {
            if (!element.is_object()) continue;
            auto item = std::make_shared<T>();
            item->setValuesWithJson(element, excludeKeyWord);
            m.push_back(std::move(item));
        }
    }
    static Value encode(const L& m) { return archiveModels(m); }
    static void decode(L& m, const Value& v) { if (v.is_array()) m = unarchiveModels<T>(v); }
    static Value toJson(const L& m) {
        Value list = Value::array();
        for (const auto& item : m)
            if (item) list.push_back(item->toJson());
        return list;
    }
};

}  // namespace record_detail

// The builder that a record's declareFields fills: f("key", &Record::member)...
template <class D>
class Fields {
public:
    template <class M, class C>
    Fields& operator()(const char* name, M C::*member) {
        static_assert(std::is_base_of_v<C, D>, "the member must belong to the record or its bases");
        using Codec = record_detail::Codec<M>;
        table_.push_back(FieldSpec{
            name, Codec::kind,
            [member](BaseObject& o, const Value& v, bool ex) { Codec::fill(static_cast<D&>(o).*member, v, ex); },
            [member](const BaseObject& o) { return Codec::encode(static_cast<const D&>(o).*member); },
            [member](BaseObject& o, const Value& v) { Codec::decode(static_cast<D&>(o).*member, v); },
            [member](const BaseObject& o) { return Codec::toJson(static_cast<const D&>(o).*member); }});
        return *this;
    }

    // A field of an untyped value: filled and archived as it is, never restored.
    template <class C>
    Fields& untyped(const char* name, Value C::*member) {
        static_assert(std::is_base_of_v<C, D>, "the member must belong to the record or its bases");
        table_.push_back(FieldSpec{
            name, FieldKind::Untyped,
            [member](BaseObject& o, const Value& v, bool) { static_cast<D&>(o).*member = v; },
            [member](const BaseObject& o) { return static_cast<const D&>(o).*member; },
            nullptr,
            [member](const BaseObject& o) { return static_cast<const D&>(o).*member; }});
        return *this;
    }

    FieldTable take() { return std::move(table_); }

private:
    FieldTable table_;
};

// The base of a record class D (deriving from the record B, BaseObject by default). D provides
// `static constexpr const char* kClassName` and `static void declareFields(Fields<D>&)`.
template <class D, class B = BaseObject>
class Record : public B {
    static_assert(std::is_base_of_v<BaseObject, B>, "a record derives from BaseObject or another record");

public:
    std::string className() const override { return D::kClassName; }

    // A new record filled from a reply dictionary (initWithJson:).
    static std::shared_ptr<D> initWithJson(const Value& dict) {
        auto object = std::make_shared<D>();
        object->setValuesWithJson(dict, false);
        return object;
    }
    // As initWithJson, and "id" also fills `identifer` (initWithJsonExcludeKeyWord:).
    static std::shared_ptr<D> initWithJsonExcludeKeyWord(const Value& dict) {
        auto object = std::make_shared<D>();
        object->setValuesWithJson(dict, true);
        return object;
    }
    // A record restored from an archive of this very class, or nullptr (initWithCoder:).
    static std::shared_ptr<D> initWithCoder(const Value& archive) {
        auto object = std::make_shared<D>();
        if (!object->restoreWithCoder(archive)) return nullptr;
        return object;
    }

    // The fields D itself declares, in declaration order.
    static const FieldTable& fields() {
        static const FieldTable table = [] {
            Fields<D> builder;
            D::declareFields(builder);
            return builder.take();
        }();
        return table;
    }

protected:
    Record() { (void)registered_; }

    void walkFieldTables(const std::function<void(const FieldTable&)>& visit) const override {
        visit(fields());
        B::walkFieldTables(visit);
    }

    const FieldSpec* fieldNamed(const std::string& name) const override {
        static const std::unordered_map<std::string, const FieldSpec*> index = [] {
            std::unordered_map<std::string, const FieldSpec*> byName;
            for (const auto& spec : fields()) byName.emplace(spec.name, &spec);
            return byName;
        }();
        auto it = index.find(name);
        if (it != index.end()) return it->second;
        return B::fieldNamed(name);
    }

private:
    static inline const bool registered_ = BaseObject::registerClass(
        D::kClassName, [] { return std::static_pointer_cast<BaseObject>(std::make_shared<D>()); });
};
