#pragma once
// Putting a comic on the user's shelf and taking it off, and three small questions the detail page
// shares with them: the station selected last, its latest-update text, and whether the comic has
// reading history.
//
// Collecting touches four places, always in this order: the comic's stored row first; then, only
// when that succeeded, the server's copy of the collection ("bigbookcollectadd"), the comic's
// community circle (when a user is signed in) and the push topic of the comic's station book. The
// stored result alone is the answer: the other three are sent and not waited for, and nothing is
// undone when one of them fails. Uncollecting follows the same order.
#include <optional>
#include <string>

#include "core/store/BigBook.h"

class ComicDetailManager {
public:
    ComicDetailManager() = delete;

    // Texts of the update line: "<prefix>：<update message>".
    static constexpr const char* kPrefixSerialising = "最近更新";
    static constexpr const char* kPrefixFinished = "已完结";

    // Whether the comic (id as decimal text) has reading history: its last read chapter is stored
    // and its station book has a reading position.
    static bool checkReadHistoryWithBigBookId(const std::string& bigBookId);
    // Takes the comic off the shelf; true when its stored mark was cleared.
    [[nodiscard]] static bool cancelComicBookCollectionWithBigBookId(const BigBook& bigBook);
    // Puts the comic on the shelf; true when it is stored as collected. A comic that can't be
    // stored (it has no row) answers false and sends nothing.
    [[nodiscard]] static bool addComicBookCollectionWithBigBookInfo(const BigBook& bigBook);
    // Index of the stored station whose station book is the comic's `read_bookid`; 0 when it has
    // none, or none matches.
    static long long queryLastSelectedSourceStation(const BigBook& bigBook);
    // "最近更新：<message>" (serialising) or "已完结：<message>" (finished) of the station at `row`,
    // else of the last selected station; the empty text when the comic has no stored stations or
    // `row` is out of range.
    static std::string queryUpdateMessageWithBigBookInfo(const BigBook& bigBook, std::optional<long long> row = std::nullopt);
    // Reports one shelf change to the server: an addition (`isAdd`) or a removal, with the place
    // last read. Not waited for.
    static void collectBookPostIsAddOrDelete(bool isAdd, const BigBook& bigBook);

    // The station book id of the last selected station; 0 when the comic has no stored stations.
    static long long selectedStationBookId(const BigBook& bigBook);
    // The push topic of the comic: the station book last read, else the selected station's book;
    // nothing when that is 0 (a comic without stations has no topic).
    static std::optional<std::string> pushTopicOfBigBook(const BigBook& bigBook);
};
