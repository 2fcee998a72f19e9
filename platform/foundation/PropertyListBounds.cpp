#include "platform/foundation/PropertyListBounds.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace platform {
namespace {

constexpr std::string_view kBinaryMagic = "bplist00";

// --- XML: opening and closing <array> and <dict> tags ---

bool xmlWithinDepth(std::string_view text, std::size_t maxDepth) {
    std::size_t depth = 0;
    std::size_t at = 0;
    while ((at = text.find('<', at)) != std::string_view::npos) {
        const std::string_view rest = text.substr(at);
        // Comments and character data may hold anything, tags too.
        std::string_view skipTo;
        if (rest.starts_with("<!--")) skipTo = "-->";
        else if (rest.starts_with("<![CDATA[")) skipTo = "]]>";
        if (!skipTo.empty()) {
            const std::size_t end = text.find(skipTo, at);
            if (end == std::string_view::npos) return true;
            at = end + skipTo.size();
            continue;
        }
        const bool closing = rest.size() > 1 && rest[1] == '/';
        const std::size_t nameAt = at + (closing ? 2 : 1);
        const std::size_t tagEnd = text.find('>', nameAt);
        if (tagEnd == std::string_view::npos) return true;
        const std::size_t nameEnd = std::min(text.find_first_of(" \t\r\n/>", nameAt), tagEnd);
        const std::string_view name = text.substr(nameAt, nameEnd - nameAt);
        if (name == "array" || name == "dict") {
            if (closing) {
                if (depth > 0) --depth;
                at = tagEnd + 1;
                continue;
            }
            if (depth + 1 > maxDepth) return false;
            if (text[tagEnd - 1] != '/') ++depth;  // "<array/>" opens and closes a level at once
        }
        at = tagEnd + 1;
    }
    return true;
}

// --- Binary: the object table, walked from the top object ---

// The bytes of a binary list as the reader sees them: objects, their offsets and references.
class BinaryList {
public:
    // Nothing when the trailer does not describe a readable table (libplist refuses those).
    static std::optional<BinaryList> open(std::string_view bytes) {
        constexpr std::size_t kTrailer = 32;
        if (bytes.size() < kBinaryMagic.size() + kTrailer) return std::nullopt;
        BinaryList list(bytes);
        const std::size_t trailer = bytes.size() - kTrailer;
        list.offsetSize_ = static_cast<unsigned char>(bytes[trailer + 6]);
        list.refSize_ = static_cast<unsigned char>(bytes[trailer + 7]);
        const auto objects = list.number(trailer + 8, 8);
        const auto top = list.number(trailer + 16, 8);
        const auto table = list.number(trailer + 24, 8);
        if (list.offsetSize_ < 1 || list.offsetSize_ > 8 || list.refSize_ < 1 || list.refSize_ > 8) return std::nullopt;
        if (*objects == 0 || *top >= *objects || *table > trailer ||
            *objects > (trailer - *table) / list.offsetSize_)
            return std::nullopt;
        list.objects_ = static_cast<std::size_t>(*objects);
        list.top_ = static_cast<std::size_t>(*top);
        list.table_ = static_cast<std::size_t>(*table);
        list.end_ = trailer;
        return list;
    }

    std::size_t objectCount() const { return objects_; }
    std::size_t top() const { return top_; }

    // Where the references of a container start and how many it has; nothing for other objects
    // and for containers that can't be read.
    struct References {
        std::size_t at;
        std::size_t count;
        std::size_t keys;  // a dictionary's first `keys` references name its keys; 0 for others
    };
    std::optional<References> references(std::size_t object) const {
        const auto h = header(object);
        // Arrays and sets hold one reference per item, dictionaries a key and a value.
        if (!h || (h->type != 0xA && h->type != 0xC && h->type != 0xD)) return std::nullopt;
        std::uint64_t count = h->count;
        if (h->type == 0xD) {
            if (count > UINT64_MAX / 2) return std::nullopt;
            count *= 2;
        }
        if (h->at > end_ || count > (end_ - h->at) / refSize_) return std::nullopt;
        const auto total = static_cast<std::size_t>(count);
        return References{h->at, total, h->type == 0xD ? total / 2 : 0};
    }

    // Whether the object is a text (ASCII or UTF-16) holding a NUL: libplist stops the process on
    // such a dictionary key. A text that can't be read is left to libplist's own checks.
    bool textHoldsNul(std::size_t object) const {
        const auto h = header(object);
        if (!h || (h->type != 0x5 && h->type != 0x6)) return false;
        const std::size_t unit = h->type == 0x6 ? 2 : 1;
        if (h->at > end_ || h->count > (end_ - h->at) / unit) return false;
        for (std::size_t i = 0; i < h->count; ++i) {
            bool zero = true;
            for (std::size_t b = 0; b < unit; ++b) zero = zero && bytes_[h->at + i * unit + b] == 0;
            if (zero) return true;
        }
        return false;
    }

    // The object a reference names; nothing when it names none.
    std::optional<std::size_t> referenced(const References& refs, std::size_t index) const {
        const auto object = number(refs.at + index * refSize_, refSize_);
        if (!object || *object >= objects_) return std::nullopt;
        return static_cast<std::size_t>(*object);
    }

private:
    explicit BinaryList(std::string_view bytes) : bytes_(bytes) {}

    // An object's type (the marker's high half), its count of items, characters or references,
    // and where its contents start; nothing when the object can't be read.
    struct Header {
        unsigned type;
        std::uint64_t count;
        std::size_t at;
    };
    std::optional<Header> header(std::size_t object) const {
        const auto offset = number(table_ + object * offsetSize_, offsetSize_);
        if (!offset || *offset >= end_) return std::nullopt;
        std::size_t at = static_cast<std::size_t>(*offset);
        const auto marker = static_cast<unsigned char>(bytes_[at]);
        std::uint64_t count = marker & 0x0F;
        ++at;
        if (count == 0x0F) {
            // The count follows as an integer object of 1, 2, 4 or 8 bytes.
            if (at >= end_) return std::nullopt;
            const auto intMarker = static_cast<unsigned char>(bytes_[at]);
            if (intMarker >> 4 != 0x1 || (intMarker & 0x0F) > 3) return std::nullopt;
            const std::size_t width = std::size_t{1} << (intMarker & 0x0F);
            const auto readCount = number(at + 1, width);
            if (!readCount) return std::nullopt;
            count = *readCount;
            at += 1 + width;
        }
        return Header{static_cast<unsigned>(marker >> 4), count, at};
    }

    // A big-endian unsigned number of `width` bytes at `at`, when they lie inside the bytes.
    std::optional<std::uint64_t> number(std::size_t at, std::size_t width) const {
        if (at > bytes_.size() || width > bytes_.size() - at) return std::nullopt;
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < width; ++i) value = value << 8 | static_cast<unsigned char>(bytes_[at + i]);
        return value;
    }

    std::string_view bytes_;
    std::size_t offsetSize_ = 0;
    std::size_t refSize_ = 0;
    std::size_t objects_ = 0;
    std::size_t top_ = 0;
    std::size_t table_ = 0;
    std::size_t end_ = 0;  // where the trailer starts
};

// Walks the containers from the top object without recursion, each once: a container's height
// (levels of containers from it down) and the number of values it opens into are kept once known,
// so that lists sharing containers cost no more than their size.
bool binaryWithinBounds(std::string_view bytes, std::size_t maxDepth) {
    const auto list = BinaryList::open(bytes);
    if (!list) return true;
    const std::uint64_t maxValues = bytes.size();

    enum class State : unsigned char { Unseen, Open, Done };
    struct Known {
        State state = State::Unseen;
        std::size_t height = 0;
        std::uint64_t values = 1;
    };
    std::vector<Known> known(list->objectCount());
    struct Frame {
        std::size_t object;
        BinaryList::References refs;
        std::size_t next;
    };
    std::vector<Frame> path;

    // Enters an object below the containers on `path`; false when that goes past a bound.
    auto enter = [&](std::size_t object) {
        Known& k = known[object];
        if (k.state == State::Open) return false;  // a container inside itself
        if (k.state == State::Unseen) {
            const auto refs = list->references(object);
            if (!refs) {
                k.state = State::Done;  // not a container: no level, one value
            } else {
                if (path.size() + 1 > maxDepth) return false;
                k = Known{State::Open, 1, 1};
                path.push_back(Frame{object, *refs, 0});
                return true;
            }
        }
        if (path.size() + k.height > maxDepth) return false;
        if (!path.empty()) {
            Known& parent = known[path.back().object];
            parent.height = std::max(parent.height, k.height + 1);
            parent.values = std::min(parent.values + k.values, maxValues + 1);
            if (parent.values > maxValues) return false;
        }
        return true;
    };

    if (!enter(list->top())) return false;
    while (!path.empty()) {
        Frame& frame = path.back();
        if (frame.next < frame.refs.count) {
            const bool key = frame.next < frame.refs.keys;
            const auto child = list->referenced(frame.refs, frame.next++);
            if (child && key && list->textHoldsNul(*child)) return false;
            if (child && !enter(*child)) return false;
            continue;
        }
        const std::size_t done = frame.object;
        path.pop_back();
        known[done].state = State::Done;
        if (!enter(done)) return false;  // counted into its parent now that it is known
    }
    return true;
}

}  // namespace

bool propertyListWithinBounds(std::string_view bytes, std::size_t maxDepth) {
    if (bytes.starts_with(kBinaryMagic)) return binaryWithinBounds(bytes, maxDepth);
    return xmlWithinDepth(bytes, maxDepth);
}

}  // namespace platform
