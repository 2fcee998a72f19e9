#include "reader/state/ReaderEntry.h"

#include "core/store/BookPart.h"
#include "core/store/DBOperator_bigbook_info.h"
#include "core/util/Tool.h"
#include "core/util/ValuePath.h"
#include "frame/ScreenRegistry.h"
#include "platform/foundation/DecimalText.h"
#include "reader/state/CurrentBookReadManager.h"

using platform::Value;

namespace {

std::optional<std::string> textOf(const Value& params, const char* key) {
    const auto found = params.find(key);
    if (found == params.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

// The chapter as PushHelper's dictionary describes it ("part_id", "partnumber", "partsize",
// "totalpage", "name", "partUrl", "partVersion").
BookPart chapterOf(const Value& dictionary) {
    BookPart part;
    if (!dictionary.is_object()) return part;
    part.part_id = textOf(dictionary, "part_id");
    if (!part.part_id) {
        if (auto number = dictionary.find("part_id"); number != dictionary.end() && number->is_number_integer())
            part.part_id = std::to_string(number->get<long long>());
    }
    part.partnumber = intValue(dictionary, "partnumber");
    part.totalpage = intValue(dictionary, "totalpage");
    part.partsize = floatValue(dictionary, "partsize", 0.0f);
    part.partName = textOf(dictionary, "name");
    part.partUrl = textOf(dictionary, "partUrl");
    part.partVersion = textOf(dictionary, "partVersion");
    return part;
}

}  // namespace

std::shared_ptr<platform::ui::ViewController> ReaderEntry::openChapter(const Value& params) {
    if (!params.is_object()) return nullptr;
    const long long bigBookId = longValue(params, "bigBookId");
    const std::optional<std::string> bookId = textOf(params, "bookId");
    const BookPart part = chapterOf(params.contains("bookPart") ? params["bookPart"] : Value());

    // 1-3: the visit in the database (each only changes an existing comic row).
    // The reader opens either way; rows not kept keep what the shelf's history showed before,
    // now and at the next start, and nothing here claims otherwise.
    // The latest chapter's name only when the way in knows one: an entry without it (the reading
    // opened again at a listed chapter) leaves the name stored as it is.
    if (const auto lastUpdatePartName = textOf(params, "lastUpdatePartName"))
        (void)DBOperator_bigbook_info::updateBigBookLastName(lastUpdatePartName, bigBookId);
    (void)DBOperator_bigbook_info::addBigBookInfo2BookShelfHistory(bigBookId);
    // The chapter read ("saveReadPart") was handed to its writer by PushHelper, with its other
    // records: none of them is written here alone.

    // 4: what is read.
    auto& manager = CurrentBookReadManager::shareCurrentBookReadManager();
    manager.beginReading();
    auto& info = manager.bookInfo();
    info.bigBookId = bigBookId;
    info.currentBookId = bookId;
    info.currentBookName = textOf(params, "bookName");
    info.currentBookPart = std::make_shared<BookPart>(part);
    info.currentPageNumber = intValue(params, "pageNum");
    info.bookPartId = part.part_id;

    // 5: how it is shown.
    auto& setup = manager.readerSetup();
    setup.partVersion = textOf(params, "partVersion");
    // Both write back what was just read from the store, so the store holds the same whatever
    // these answer.
    (void)setup.setIsPortrait(!Tool::isLandscape());
    (void)setup.setIsRightHand(Tool::isRightHand());
    setup.angle = CurrentReaderSetup::kHalfPi;
    setup.openDanmuSystem = DBOperator_bigbook_info::queryNeedShowDanmuWithBigBookId(bigBookId);

    // 6: the reading screen is made by its own registration.
    return nullptr;
}

void registerReaderScreens() {
    ScreenRegistry::registerScreen(ScreenKind::BookReader,
                                   [](const Value& params) { return ReaderEntry::openChapter(params); });
}
