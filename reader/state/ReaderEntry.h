#pragma once
// The reader's side of the way into a chapter. PushHelper pushes the screen kind BookReader with
// the chapter's arguments; the factory registered here records the visit in the database (the
// comic's newest chapter name, its place in the reading history; the chapter read is PushHelper's
// to hand to its writer), fills the reading state and the reading settings, and answers the reading screen.
// Registered alone it answers none and the registry shows its placeholder; the reading screen's
// registration (reader/screen) runs the same steps and answers the screen.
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
    // dictionary does nothing. Answers none: the screen is made by the reading screen's registration.
    static std::shared_ptr<platform::ui::ViewController> openChapter(const platform::Value& params);
};

// Registers the BookReader screen kind with the entry alone (the registry's placeholder shows).
void registerReaderScreens();
