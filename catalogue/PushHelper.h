#pragma once
// The common ways into a comic: its detail page, and the reader at one chapter. Both go through the
// screen registry, so the screens are those their own parts register. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "core/store/BookPart.h"
#include "platform/foundation/Value.h"

namespace platform::ui {
class NavigationController;
class ViewController;
}  // namespace platform::ui

class PushHelper {
public:
    PushHelper() = delete;

    // The reader's screen for one chapter, pushed (animated) on the navigation controller of `nav`.
    // The reader's screen receives the arguments as its parameters: "bigBookId" (integer), "bookId",
    // "bookName", "bookPart" (the chapter's dictionary), "pageNum", "isLocal", "saveReadPart",
    // "partVersion", "sourcePartUrl", "lastUpdatePartName" (absent texts are null). With
    // `saveReadPart` the chapter at `pageNum` is handed to the chapter read's writer first
    // (ReadHistoryWriter), which stores it once its pages are at hand.
    static void push2BookReaderWithNav(const std::shared_ptr<platform::ui::ViewController>& nav,
                                       const std::string& bigBookId, const std::string& bookId,
                                       const std::optional<std::string>& bookName, const BookPart& bookPart,
                                       long long pageNum, bool isLocal, bool saveReadPart,
                                       const std::optional<std::string>& partVersion,
                                       const std::optional<std::string>& sourcePartUrl,
                                       const std::optional<std::string>& lastUpdatePartName);

    // A comic's detail page pushed (animated) on `nav`. The id is a text (used as it is) or an
    // integer (its decimal text); it names a comic only when it is a decimal number. Anything else
    // (null, another type, an empty or non-decimal text) does nothing and answers false.
    static bool push2DetailVCWithNav(const std::shared_ptr<platform::ui::NavigationController>& nav,
                                     const platform::Value& bookId);

    // The dictionary of a chapter, with the keys of a chapter list's entries.
    static platform::Value bookPartDictionary(const BookPart& part);
};
