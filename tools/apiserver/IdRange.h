#pragma once
// The ids the server gives to one kind of record: from `first` to `last`. The ranges of the kinds a
// client could mistake for one another (guests and registered users, topics and replies and
// bullet comments) do not overlap, and every range ends within what any JSON reader holds exactly
// (2^53 − 1), far below the largest whole number: one above the highest id is always a number.
//
// A kept record whose id is outside its kind's range was not given by this server: it is refused
// at replay (`require`), naming the kind, the id and the range. A new record gets `fresh`: one
// above the highest id given, or, once that is past the range, the lowest id of the range that no
// record holds.
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>

namespace apiserver {

struct IdRange {
    static constexpr long long kLargestExact = (1LL << 53) - 1;

    const char* kind;  // "topic", "guest", ... as messages name it
    long long first;
    long long last;

    constexpr bool contains(long long id) const { return id >= first && id <= last; }

    // Throws std::invalid_argument naming the id when it is outside the range.
    void require(long long id) const {
        if (contains(id)) return;
        throw std::invalid_argument(std::string("a ") + kind + " id (" + std::to_string(id) +
                                    ") outside the ids the server gives them (" + std::to_string(first) + " to " +
                                    std::to_string(last) + ")");
    }

    // The id for a new record: one above `highestGiven` while that is in the range, else the lowest
    // id of the range that `held` (an ordered set, or a map keyed by id) does not hold; nothing when
    // the range is full.
    template <typename Held>
    std::optional<long long> fresh(long long highestGiven, const Held& held) const {
        if (highestGiven < first) return first;
        if (highestGiven < last) return highestGiven + 1;
        long long candidate = first;
        for (auto it = held.lower_bound(first); it != held.end(); ++it) {
            const long long id = keyOf(*it);
            if (id > last || id > candidate) break;
            if (id == last) return std::nullopt;
            candidate = id + 1;
        }
        return candidate;
    }

private:
    template <typename Entry>
    static long long keyOf(const Entry& entry) {
        if constexpr (requires { entry.first; }) return entry.first;
        else return entry;
    }
};

}  // namespace apiserver
