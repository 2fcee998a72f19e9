#include "platform/foundation/CborParse.h"

#include <cstdint>
#include <limits>
#include <vector>

#include "platform/foundation/JsonParse.h"
#include "platform/foundation/Value.h"

namespace platform {
namespace {

// An open level whose end is a break byte rather than a count of items.
constexpr std::uint64_t kUntilBreak = std::numeric_limits<std::uint64_t>::max();

}  // namespace

bool cborNestsWithin(std::string_view bytes, std::size_t maxDepth) {
    // Items still to read in each open array, map (two per entry) or tag.
    std::vector<std::uint64_t> open;
    // One item ended: it counts against the level holding it, which may end with it, and so on.
    auto finishItem = [&open] {
        while (!open.empty() && open.back() != kUntilBreak) {
            if (--open.back() != 0) return;
            open.pop_back();
        }
    };
    auto openLevel = [&](std::uint64_t items) {
        if (open.size() + 1 > maxDepth) return false;
        if (items == 0) finishItem();
        else open.push_back(items);
        return true;
    };
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        const auto head = static_cast<std::uint8_t>(bytes[i++]);
        const unsigned major = head >> 5;
        const unsigned info = head & 0x1f;
        if (head == 0xff) {  // the break that ends an open level without a count
            if (open.empty() || open.back() != kUntilBreak) return true;
            open.pop_back();
            finishItem();
            continue;
        }
        std::uint64_t argument = info;
        const bool untilBreak = info == 31;
        if (info >= 24 && info <= 27) {
            const std::size_t size = std::size_t{1} << (info - 24);
            if (n - i < size) return true;
            argument = 0;
            for (std::size_t k = 0; k < size; ++k) argument = (argument << 8) | static_cast<std::uint8_t>(bytes[i++]);
        } else if (info >= 28 && info <= 30) {
            return true;  // reserved: the reader refuses it here
        }
        switch (major) {
            case 2:  // byte string
            case 3:  // text string
                if (untilBreak) {
                    if (!openLevel(kUntilBreak)) return false;
                } else {
                    if (argument > n - i) return true;
                    i += static_cast<std::size_t>(argument);
                    finishItem();
                }
                break;
            case 4:  // array
                if (!openLevel(untilBreak ? kUntilBreak : argument)) return false;
                break;
            case 5:  // map: a key and a value per entry
                if (!untilBreak && argument > kUntilBreak / 2 - 1) return true;
                if (!openLevel(untilBreak ? kUntilBreak : 2 * argument)) return false;
                break;
            case 6:  // tag: one item follows
                if (!openLevel(1)) return false;
                break;
            default:  // integers, simple values and floats
                if (untilBreak && major != 7) return true;
                finishItem();
                break;
        }
    }
    return true;
}

Value parseCbor(std::string_view bytes) {
    if (!cborNestsWithin(bytes, kMaxJsonDepth)) return Value(Value::value_t::discarded);
    return Value::from_cbor(bytes.begin(), bytes.end(), true, false);
}

}  // namespace platform
