#pragma once
// The reader's side of the way into a chapter. PushHelper pushes the screen kind BookReader with
// the chapter's arguments; the factory registered here records the visit in the database (the
// comic's newest chapter name, its place in the reading history, the last read chapter when asked
// to save it), fills the reading state and the reading settings, and answers the reading screen.
// Until the reading screen exists it answers none, and the registry shows its placeholder.
// Main thread only.
#include <memory>

#include "platform/foundation/Value.h"

namespace platform::ui {
class ViewController;
}

class ReaderEntry {
public:
    ReaderEntry() = delete;

    // Runs the entry's steps for PushHelper's parameters ("bigBookId", "bookId", "bookName",
    // "bookPart", "pageNum", "saveReadPart", "partVersion", "lastUpdatePartName"); anything but a
    // dictionary does nothing. Answers the reading screen (none yet).
    static std::shared_ptr<platform::ui::ViewController> openChapter(const platform::Value& params);
};

// Registers the BookReader screen kind.
void registerReaderScreens();
