// The JSON model base: records filled from any reply value, archived for the object cache and
// restored, and any value taken as an archive. The input is JSON text (other bytes end the run).
//
// Checked on every input: a record's archive restores into its own class, and the restored record
// archives to the same archive (dates within a microsecond: they are kept to the microsecond).
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/log/Log.h"
#include "core/net/AdvertiseItem.h"
#include "core/net/BookListModel.h"
#include "core/net/CommunityItem.h"
#include "core/net/SearchBookItem.h"
#include "core/util/BaseObject.h"
#include "tests/fuzz/FuzzCheck.h"
#include "platform/foundation/JsonParse.h"
#include "platform/foundation/JsonText.h"

namespace {

enum class Shade { Light = 1, Dark = 2 };

// A record with a field of every kind, a nested record and a list of them.
class FuzzEveryField : public Record<FuzzEveryField> {
public:
    static constexpr const char* kClassName = "FuzzEveryField";
    std::string identifer;
    std::string text;
    bool flag = false;
    int count = 0;
    long long big = 0;
    unsigned short small = 0;
    Shade shade = Shade::Light;
    double real = 0;
    float single = 0;
    Date when;
    Bytes bytes;
    std::vector<std::string> texts;
    Value any;
    std::shared_ptr<FuzzEveryField> child;
    std::vector<std::shared_ptr<FuzzEveryField>> children;

    static void declareFields(Fields<FuzzEveryField>& f) {
        f("identifer", &FuzzEveryField::identifer)("text", &FuzzEveryField::text)("flag", &FuzzEveryField::flag)(
            "count", &FuzzEveryField::count)("big", &FuzzEveryField::big)("small", &FuzzEveryField::small)(
            "shade", &FuzzEveryField::shade)("real", &FuzzEveryField::real)("single", &FuzzEveryField::single)(
            "when", &FuzzEveryField::when)("bytes", &FuzzEveryField::bytes)("texts", &FuzzEveryField::texts)(
            "any", &FuzzEveryField::any)("child", &FuzzEveryField::child)("children", &FuzzEveryField::children);
    }
};

// A record deriving from another one.
class FuzzDerived : public Record<FuzzDerived, FuzzEveryField> {
public:
    static constexpr const char* kClassName = "FuzzDerived";
    std::string extra;
    static void declareFields(Fields<FuzzDerived>& f) { f("extra", &FuzzDerived::extra); }
};

// Archives equal but for dates, which may move by a microsecond through a real number of seconds.
bool sameArchive(const Value& a, const Value& b) {
    if (platform::isDateValue(a) && platform::isDateValue(b)) {
        const double x = platform::dateValueSeconds(a);
        const double y = platform::dateValueSeconds(b);
        return std::fabs(x - y) <= 1e-6 * std::fmax(1.0, std::fmax(std::fabs(x), std::fabs(y)));
    }
    if (a.type() != b.type()) return false;
    if (a.is_object()) {
        if (a.size() != b.size()) return false;
        for (auto it = a.begin(); it != a.end(); ++it) {
            auto other = b.find(it.key());
            if (other == b.end() || !sameArchive(*it, *other)) return false;
        }
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!sameArchive(a[i], b[i])) return false;
        return true;
    }
    return a == b;
}

template <class R>
void fillArchiveRestore(const Value& value) {
    for (bool excludeKeyWord : {false, true}) {
        auto record = excludeKeyWord ? R::initWithJsonExcludeKeyWord(value) : R::initWithJson(value);
        const Value archive = record->encodeWithCoder();
        auto restored = R::initWithCoder(archive);
        FUZZ_CHECK(restored != nullptr);
        FUZZ_CHECK(sameArchive(restored->encodeWithCoder(), archive));
        (void)platform::jsonText(record->toJson());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Value value = platform::parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
    if (value.is_discarded()) return 0;

    fillArchiveRestore<FuzzEveryField>(value);
    fillArchiveRestore<FuzzDerived>(value);
    fillArchiveRestore<AdvertiseItem>(value);
    fillArchiveRestore<CommunityItem>(value);
    fillArchiveRestore<BookListModel>(value);
    fillArchiveRestore<SearchBookItem>(value);
    fillArchiveRestore<Log>(value);

    // The value as an archive of any registered class, and as a list of archived records.
    if (auto any = BaseObject::unarchiveObject(value)) {
        const Value again = any->encodeWithCoder();
        FUZZ_CHECK(BaseObject::archivedClassName(again) == any->className());
    }
    for (const auto& item : unarchiveModels<FuzzEveryField>(value)) (void)item->encodeWithCoder();
    return 0;
}
