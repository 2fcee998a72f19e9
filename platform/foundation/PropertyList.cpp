#include "platform/foundation/PropertyList.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <plist/plist.h>
#include <sys/stat.h>
#include <time.h>
#include <unordered_map>

#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/JsonParse.h"
#include "platform/foundation/PropertyListBounds.h"
#include "platform/foundation/StoredFile.h"
#include "platform/foundation/Log.h"

namespace platform {
namespace {

// Seconds between 1970 and 2001, the property list's date epoch.
constexpr double kEpochOffset = 978307200.0;

struct PlistDeleter {
    void operator()(void* p) const { if (p) plist_free(static_cast<plist_t>(p)); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

Value fromNode(plist_t node) {
    switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            uint8_t b = 0;
            plist_get_bool_val(node, &b);
            return Value(b != 0);
        }
        case PLIST_UINT: {
            uint64_t v = 0;
            plist_get_uint_val(node, &v);
            if (v <= static_cast<uint64_t>(INT64_MAX)) return Value(static_cast<int64_t>(v));
            return Value(v);
        }
        case PLIST_REAL: {
            double d = 0;
            plist_get_real_val(node, &d);
            return Value(d);
        }
        case PLIST_STRING: {
            // A text ends at its first NUL byte, as the binary reader and the writer have it. The
            // copying getter would abort the process on an XML text holding one.
            uint64_t length = 0;
            const char* s = plist_get_string_ptr(node, &length);
            return s ? std::string(s, ::strnlen(s, static_cast<std::size_t>(length))) : std::string();
        }
        case PLIST_DATA: {
            char* d = nullptr;
            uint64_t len = 0;
            plist_get_data_val(node, &d, &len);
            std::vector<std::uint8_t> bytes(d, d + len);
            free(d);
            return Value::binary(std::move(bytes));
        }
        case PLIST_DATE: {
            int32_t sec = 0, usec = 0;
            plist_get_date_val(node, &sec, &usec);
            return makeDateValue(sec + usec / 1e6 + kEpochOffset);
        }
        case PLIST_ARRAY: {
            Value arr = Value::array();
            uint32_t n = plist_array_get_size(node);
            for (uint32_t i = 0; i < n; ++i) arr.push_back(fromNode(plist_array_get_item(node, i)));
            return arr;
        }
        case PLIST_DICT: {
            Value obj = Value::object();
            plist_dict_iter it = nullptr;
            plist_dict_new_iter(node, &it);
            while (true) {
                char* key = nullptr;
                plist_t val = nullptr;
                plist_dict_next_item(node, it, &key, &val);
                if (!key) break;
                obj[key] = fromNode(val);
                free(key);
            }
            free(it);
            return obj;
        }
        default:
            return Value();
    }
}

plist_t toNode(const Value& v) {
    switch (v.type()) {
        case Value::value_t::boolean: return plist_new_bool(v.get<bool>() ? 1 : 0);
        case Value::value_t::number_integer: {
            auto i = v.get<int64_t>();
            return i >= 0 ? plist_new_uint(static_cast<uint64_t>(i)) : plist_new_real(static_cast<double>(i));
        }
        case Value::value_t::number_unsigned: return plist_new_uint(v.get<uint64_t>());
        case Value::value_t::number_float: return plist_new_real(v.get<double>());
        case Value::value_t::string: return plist_new_string(v.get_ref<const std::string&>().c_str());
        case Value::value_t::binary: {
            const auto& b = v.get_binary();
            return plist_new_data(reinterpret_cast<const char*>(b.data()), b.size());
        }
        case Value::value_t::array: {
            plist_t arr = plist_new_array();
            for (const auto& item : v) plist_array_append_item(arr, toNode(item));
            return arr;
        }
        case Value::value_t::object: {
            if (isDateValue(v)) {
                // The list format keeps a date's seconds in 32 bits (1901 to 2069 around its epoch):
                // a date beyond them is written as the nearest one it holds.
                double secs = dateValueSeconds(v) - kEpochOffset;
                constexpr double kEarliest = std::numeric_limits<int32_t>::min();
                constexpr double kLatest = std::numeric_limits<int32_t>::max();
                if (!(secs >= kEarliest)) secs = kEarliest;
                if (secs > kLatest) secs = kLatest;
                auto whole = static_cast<int32_t>(std::floor(secs));
                return plist_new_date(whole, static_cast<int32_t>((secs - whole) * 1e6));
            }
            plist_t dict = plist_new_dict();
            for (auto it = v.begin(); it != v.end(); ++it) plist_dict_set_item(dict, it.key().c_str(), toNode(it.value()));
            return dict;
        }
        default:
            // Null has no form in a property list: an empty text keeps the key present.
            return plist_new_string("");
    }
}

}  // namespace

std::optional<Value> PropertyList::parse(const std::string& bytes) {
    if (bytes.empty()) return std::nullopt;
    // Values nest no deeper than those read from JSON text: the same copies and writers walk them.
    if (!propertyListWithinBounds(bytes, kMaxJsonDepth)) return std::nullopt;
    plist_t root = nullptr;
    plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    if (!root) return std::nullopt;
    PlistPtr owner(root);
    return fromNode(root);
}

namespace {

// The last parse of each file, with the bytes it was made from. Configuration lists are read again
// on every lookup; a file whose bytes have not changed then costs a read and a comparison, not a
// parse. Bounded: a full memo starts again empty.
// What identifies one version of a file without reading it.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long long modifiedNs = 0;
    long long changedNs = 0;
    bool operator==(const FileStamp&) const = default;
};

long long nanoseconds(const timespec& t) { return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec; }

// The file's stamp, when it can be trusted to change with the file: its last change lies well
// before now. A file changed twice within one clock tick can keep its times, so a recently
// changed file is read again every time.
std::optional<FileStamp> settledStamp(const std::filesystem::path& path) {
    constexpr long long kSettledNs = 2'000'000'000LL;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    if (nanoseconds(now) - nanoseconds(st.st_ctim) < kSettledNs) return std::nullopt;
    return FileStamp{st.st_dev, st.st_ino, st.st_size, nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
}

// The last parse of each file read, so that a file read again unchanged is neither parsed nor,
// once it has settled, read again.
class ParseMemo {
public:
    std::shared_ptr<const Value> findUnread(const std::string& path, const FileStamp& stamp) {
        std::lock_guard lock(mutex_);
        auto it = entries_.find(path);
        if (it == entries_.end() || it->second.stamp != stamp) return nullptr;
        return it->second.value;
    }

    std::shared_ptr<const Value> find(const std::string& path, const std::string& bytes,
                                      const std::optional<FileStamp>& stamp) {
        std::lock_guard lock(mutex_);
        auto it = entries_.find(path);
        if (it == entries_.end() || it->second.bytes != bytes) return nullptr;
        it->second.stamp = stamp;
        return it->second.value;
    }

    void keep(const std::string& path, std::string bytes, std::shared_ptr<const Value> value,
              std::optional<FileStamp> stamp) {
        std::lock_guard lock(mutex_);
        if (entries_.size() >= kMaxEntries && !entries_.count(path)) entries_.clear();
        entries_[path] = Entry{std::move(bytes), std::move(value), stamp};
    }

private:
    static constexpr std::size_t kMaxEntries = 64;
    struct Entry {
        std::string bytes;
        std::shared_ptr<const Value> value;
        // Set when the bytes were read from a settled file with this stamp.
        std::optional<FileStamp> stamp;
    };
    std::mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
};

ParseMemo& parseMemo() {
    static ParseMemo memo;
    return memo;
}

}  // namespace

std::shared_ptr<const Value> PropertyList::readFileShared(const std::filesystem::path& path) {
    const std::string key = path.string();
    // Taken before reading: a change after it gives the file a new stamp.
    const auto stamp = settledStamp(path);
    if (stamp) {
        if (auto known = parseMemo().findUnread(key, *stamp)) return known;
    }
    std::string bytes;
    if (!platform::readFile(path, bytes, StoredFile::kMaxDictionaryBytes)) {
        std::error_code ec;
        if (std::filesystem::exists(path, ec)) Log::line("property list unreadable: " + path.string());
        return nullptr;
    }
    if (auto known = parseMemo().find(key, bytes, stamp)) return known;
    auto value = parse(bytes);
    if (!value) {
        Log::line("property list malformed: " + path.string());
        return nullptr;
    }
    auto shared = std::make_shared<const Value>(std::move(*value));
    parseMemo().keep(key, std::move(bytes), shared, stamp);
    return shared;
}

std::optional<Value> PropertyList::readFile(const std::filesystem::path& path) {
    auto shared = readFileShared(path);
    if (!shared) return std::nullopt;
    return *shared;
}

std::string PropertyList::toXML(const Value& value) {
    PlistPtr root(toNode(value));
    char* xml = nullptr;
    uint32_t len = 0;
    plist_to_xml(static_cast<plist_t>(root.get()), &xml, &len);
    std::string out = xml ? std::string(xml, len) : std::string();
    if (xml) plist_to_xml_free(xml);
    return out;
}

bool PropertyList::writeFile(const std::filesystem::path& path, const Value& value, bool ownerOnly) {
    return writeFileAtomically(path, toXML(value), ownerOnly);
}

}  // namespace platform
