/*
 * Gathers what a screen needs into a dictionary, has the screen registry make the screen from it
 * and pushes the result. The reader and the detail page thus get their input only as keyed values,
 * and the key texts are a contract with the screens that read them. Ids are checked here, before
 * anything is pushed, but differently: the detail page is refused for a bad comic id, while the
 * reader is still opened.
 */
#include "catalogue/PushHelper.h"

#include <nlohmann/json.hpp>

#include "catalogue/CatalogueIds.h"
#include "core/store/ReadHistoryWriter.h"
#include "frame/ScreenRegistry.h"
#include "platform/foundation/DecimalText.h"
#include "platform/foundation/Log.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

using platform::Value;

namespace {

// An absent text stays distinguishable from an empty one: the first becomes null, the second "".
Value textOrNull(const std::optional<std::string>& text) {
    return text ? Value(*text) : Value();
}

}  // namespace

Value PushHelper::bookPartDictionary(const BookPart& part) {
    Value dictionary = Value::object();
    dictionary["part_id"] = textOrNull(part.part_id);
    dictionary["partnumber"] = part.partnumber;
    dictionary["partsize"] = part.partsize;
    dictionary["totalpage"] = part.totalpage;
    // The key is "name" although the field is partName; the other keys match their fields.
    dictionary["name"] = textOrNull(part.partName);
    dictionary["partUrl"] = textOrNull(part.partUrl);
    dictionary["partVersion"] = textOrNull(part.partVersion);
    dictionary["finishedPage"] = part.finishedPage;
    return dictionary;
}

void PushHelper::push2BookReaderWithNav(const std::shared_ptr<platform::ui::ViewController>& nav,
                                        const std::string& bigBookId, const std::string& bookId,
                                        const std::optional<std::string>& bookName, const BookPart& bookPart,
                                        long long pageNum, bool isLocal, bool saveReadPart,
                                        const std::optional<std::string>& partVersion,
                                        const std::optional<std::string>& sourcePartUrl,
                                        const std::optional<std::string>& lastUpdatePartName) {
    if (!nav) return;
    auto navigation = nav->navigationController();
    // Without a navigation controller the call ends before the history is touched, so no chapter
    // is recorded as read that was never opened.
    if (!navigation) return;
    Value params = Value::object();
    // A comic id that isn't decimal is passed on as 0, while the station's bookId goes through as
    // the text it came as.
    params["bigBookId"] = catalogue::decimalIdOf(bigBookId).value_or(0);
    params["bookId"] = bookId;
    params["bookName"] = textOrNull(bookName);
    params["bookPart"] = bookPartDictionary(bookPart);
    params["pageNum"] = pageNum;
    params["isLocal"] = isLocal;
    params["saveReadPart"] = saveReadPart;
    params["partVersion"] = textOrNull(partVersion);
    params["sourcePartUrl"] = textOrNull(sourcePartUrl);
    params["lastUpdatePartName"] = textOrNull(lastUpdatePartName);
    // The chapter entered becomes the chapter read, in its three records at once, by the writer the
    // reading itself writes through (in order with the reading's own positions); one whose pages are
    // not at hand is recorded by the reading once they come, and never when they don't.
    const auto comic = catalogue::decimalIdOf(bigBookId);
    const auto station = platform::decimalValue(bookId);
    // Both ids must be numbers for a record to be handed over; when either isn't, only the record
    // is left out and the reader still opens. The position is handed over before the push, so it
    // precedes whatever the reader writes.
    if (saveReadPart && comic && station)
        ReadHistoryWriter::shared().write(ReadPosition{*station, *comic, bookPart, pageNum});
    navigation->pushViewController(ScreenRegistry::makeScreen(ScreenKind::BookReader, params), true);
}

bool PushHelper::push2DetailVCWithNav(const std::shared_ptr<platform::ui::NavigationController>& nav,
                                      const Value& bookId) {
    if (!nav) return false;
    std::string id;
    // Both forms end as text, so the integer 42 and the text "42" open the same page with the same
    // parameter.
    if (bookId.is_string()) {
        id = bookId.get<std::string>();
    } else if (bookId.is_number_integer()) {
        id = std::to_string(bookId.get<long long>());
    } else {
        return false;
    }
    // An empty id is refused silently; the non-decimal ones below also leave a line in the log.
    if (id.empty()) return false;
    if (!catalogue::decimalIdOf(id)) {
        platform::Log::line("PushHelper: not a comic id: " + id);
        return false;
    }
    nav->pushViewController(ScreenRegistry::makeScreen(ScreenKind::ComicDetail, Value{{"bigBookId", id}}), true);
    return true;
}
