/*
 * Runs the update check as one chain: collected comics are read from the database, turned into
 * request entries without repeats and posted to the server, and the reply is written back and
 * summed up in an alert. `startUpdateComicsInfo` drives the first half and `needUpdateWithArray`
 * the second, called from the request's callback. The only state held here is the flag that limits
 * the check to one per launch; everything else lives in the two database tables.
 */
#include "catalogue/VUpdateComicInfoHelper.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "core/net/NetHTTPServer.h"
#include "core/store/DB.h"
#include "core/store/DBOperator_bigbook_info.h"
#include "core/store/DBOperator_bigbook_source_info.h"
#include "core/store/ModelText.h"
#include "core/util/Tool.h"
#include "core/util/ValuePath.h"
#include "platform/runtime/MainLoop.h"
#include "platform/ui/AlertView.h"

using platform::Value;

namespace {

// Set once a check has entries to send, and cleared only by `resetForTesting`.
std::atomic<bool> startedThisLaunch{false};

// Copies the reply's key into the record's key when present.
void mapKey(const Value& from, const char* fromKey, Value& to, const char* toKey) {
    // A key absent from the reply stays absent from the record, rather than becoming a null or
    // empty value.
    if (auto it = from.find(fromKey); it != from.end()) to[toKey] = *it;
}

}  // namespace

// The flag is set only after the network and the entries have been checked, so a call made offline
// or with nothing to ask does not use up the launch. A request that fails later leaves the flag
// set, and no second check follows in this launch.
bool VUpdateComicInfoHelper::startUpdateComicsInfo() {
    if (Tool::getNetWorkType() == 0) return false;
    if (startedThisLaunch.load()) return false;
    Value books = queryNeedUpdateBooks();
    if (!books.is_array() || books.empty()) return false;
    startedThisLaunch = true;
    updateComicInfoWithBooks(books);
    return true;
}

Value VUpdateComicInfoHelper::queryNeedUpdateBooks() { return queryNeedUpdateBooksFromBigBook(); }

// Asks the source table for the entries of each collected comic and joins them into one array.
// Repeats are removed at the end, since the lists are gathered comic by comic.
Value VUpdateComicInfoHelper::queryNeedUpdateBooksFromBigBook() {
    Value entries = Value::array();
    for (const auto& comic : queryNeedUpdateBigBooks()) {
        for (auto& entry : DBOperator_bigbook_source_info::queryBookIdsFromBigBookWithBigBookId(
                 longValue(comic, "bigbook_id", 0), longValue(comic, "read_bookid", 0))) {
            entries.push_back(std::move(entry));
        }
    }
    return arrayWithMemberIsOnly(entries);
}

std::vector<Value> VUpdateComicInfoHelper::queryNeedUpdateBigBooks() {
    std::vector<Value> comics;
    auto rs = DB::instance().executeQuery("select bigbook_id, read_bookid, updatetime from bigbook_info where iscollected=1");
    // A query that gives no result set yields an empty list, which ends the check before any
    // request.
    while (rs && rs->next()) {
        comics.push_back(Value{{"bigbook_id", rs->longForColumn("bigbook_id")},
                               {"read_bookid", rs->longForColumn("read_bookid")}});
    }
    return comics;
}

// Compares whole elements, so two entries with the same "bookid" but different "updatetime" both
// stay. Example: [a, b, a] becomes [a, b]. Each element is searched for among those already kept,
// so the cost grows with the square of the length.
Value VUpdateComicInfoHelper::arrayWithMemberIsOnly(const Value& array) {
    Value unique = Value::array();
    if (!array.is_array()) return unique;
    for (const auto& element : array)
        if (std::find(unique.begin(), unique.end(), element) == unique.end()) unique.push_back(element);
    return unique;
}

void VUpdateComicInfoHelper::updateComicInfoWithBooks(const Value& books) {
    NetHTTPServer::requestWithURLString(kAction, books, "POST", NetHTTPServer::kEncryptOptionPlain,
                                        [](const Value& info, const std::optional<std::string>& error) {
                                            // An error, a reply that is not a filled object, or
                                            // one without "books" ends the check silently: nothing
                                            // is written and no alert appears.
                                            if (error || !info.is_object() || info.empty()) return;
                                            auto list = info.find("books");
                                            if (list == info.end()) return;
                                            needUpdateWithArray(*list);
                                        });
}

// Renames the reply's keys to those of a stored record, so that `Book::bookWithDictionary` can
// build the book. Note that "updatetime" becomes "updatedate".
Book VUpdateComicInfoHelper::bookOfUpdateEntry(const Value& entry) {
    Value record = Value::object();
    if (entry.is_object()) {
        mapKey(entry, "bookid", record, "book_id");
        mapKey(entry, "bookname", record, "book_name");
        mapKey(entry, "author", record, "book_author");
        mapKey(entry, "totalpart", record, "totalpart");
        mapKey(entry, "progresstype", record, "progresstype");
        mapKey(entry, "gradescore", record, "gradescore");
        mapKey(entry, "updatetime", record, "updatedate");
    }
    auto built = Book::bookWithDictionary(record);
    // If no book can be built, a default one carries on, so the caller must check `book_id` before
    // using it.
    Book book = built ? *built : Book();
    const std::string lastPart = entry.is_object() ? strValue(entry, "lastpartname", "") : "";
    // Example: a `progresstype` of 1 with "lastpartname" "12" gives "最近更新：12"; a `progresstype` of
    // 0 gives "已完结：12".
    book.lastUpdateName = std::string(book.progresstype != 0 ? kPrefixSerialising : kPrefixFinished) + lastPart;
    return book;
}

std::string VUpdateComicInfoHelper::alertTitle(std::size_t total) {
    char title[128];
    // The cast matches the format's %lu, as `std::size_t` need not be `unsigned long` on every
    // platform.
    std::snprintf(title, sizeof title, kAlertTitleFormat, static_cast<unsigned long>(total));
    return title;
}

std::string VUpdateComicInfoHelper::alertMessage(const std::vector<std::string>& names) {
    std::string message;
    long counter = 0;
    for (const auto& name : names) {
        ++counter;
        // Example: 12 names give ten numbered lines, the dots once at the eleventh, and nothing
        // for the twelfth. Exactly 10 names give no dots.
        if (counter <= kListedComics) message += std::to_string(counter) + ". " + name + "\n";
        else if (counter == kListedComics + 1) message += "......";
    }
    return message;
}

void VUpdateComicInfoHelper::needUpdateWithArray(const Value& books) {
    if (!books.is_array()) return;
    std::vector<std::string> names;
    for (const auto& element : books) {
        const Book book = bookOfUpdateEntry(element);
        const auto bookId = book.book_id ? modeltext::decimalId(*book.book_id) : std::nullopt;
        // Elements without a decimal book id, or whose station book belongs to no known comic, are
        // skipped and the rest still handled.
        if (!bookId) continue;
        const long long bigBookId = DBOperator_bigbook_source_info::queryBigBookIdWithBookId(*bookId);
        if (bigBookId < 1) continue;
        // The stored count is read before anything is written.
        const long long storedParts = DBOperator_bigbook_source_info::queryBookPartsWithBookId(*bookId);
        // Both writes are tried even when the first fails. The badge is the reply's total less the
        // stored count, never below 0: 52 against 50 gives 2, and 50 against 52 gives 0.
        const bool named = DBOperator_bigbook_info::updateBigBookLastName(book.lastUpdateName, bigBookId);
        const bool counted =
            DBOperator_bigbook_info::tryUpdateBigBookUpdateCount(std::max(0LL, book.totalpart - storedParts), bigBookId);
        // The stored chapter count moves on only once the shelf's marks are kept, so a comic whose
        // marks could not be written (no room) is found updated again at the next check; a count
        // not kept here has the same effect.
        if (named && counted) (void)DBOperator_bigbook_source_info::updateBigSourceInfoWithBook(book);
        // The name is listed whether or not the writes above succeeded.
        names.push_back(book.book_name.value_or(""));
    }
    if (names.empty()) return;
    const std::string title = alertTitle(books.size());
    const std::string message = alertMessage(names);
    // Title and message are captured by value, because the posted task can run after this function
    // has returned.
    platform::MainLoop::instance().post([title, message] {
        // Labels of the alert are the platform's own; this alert exposes none to align.
        platform::ui::AlertView::create(title, message, {}, std::string(kAlertButton))->show();
    });
}

void VUpdateComicInfoHelper::resetForTesting() { startedThisLaunch = false; }
