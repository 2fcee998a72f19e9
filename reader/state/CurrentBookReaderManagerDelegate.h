#pragma once
// What the reading-state manager and its page-list requests tell the reading screen. Called on the
// main thread.
#include <memory>
#include <optional>
#include <string>

#include "core/store/BookPart.h"

class CurrentBookReadManager;

class CurrentBookReaderManagerDelegate {
public:
    virtual ~CurrentBookReaderManagerDelegate() = default;

    // A chapter's page list or downloaded file list is known (`andPagesChange` says whether its
    // count `andNewPages` differs from the chapter's `totalpage`; the receiver stores it), or its
    // page-list request failed (error text set, flag false, count 0; the chapter is null when the
    // request was dropped before its reply).
    virtual void currentManager(CurrentBookReadManager& manager, const std::shared_ptr<BookPart>& andCompletedBookPart,
                                bool andPagesChange, long long andNewPages,
                                const std::optional<std::string>& andError) = 0;
    // The device turned to a landscape orientation while the landscape reader is shown (radians).
    virtual void landscapeModeNeedToChangeWithRotation(double rotation) = 0;
    // From the control panels: show page 1 of the chapter.
    virtual void currentManagerAndChangeToNewBookPart(CurrentBookReadManager& manager,
                                                      const std::shared_ptr<BookPart>& part) = 0;
    // From the page slider: show that page (1-based) of the current chapter.
    virtual void currentManagerAndChnagToPageNum(CurrentBookReadManager& manager, long long pageNum) = 0;
    // Offer the pre-read of the chapters ahead, of this size in megabytes.
    virtual void currentManagerAndPreReadEradaZize(CurrentBookReadManager& manager, double size) = 0;
};
