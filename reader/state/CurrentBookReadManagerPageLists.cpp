// The reading-state manager's page lists: which chapters need a page-list request, and the queue
// of requests for the current chapter and its two neighbours.
#include <algorithm>

#include "reader/state/CurrentBookReadManager.h"
#include "reader/state/CurrentBookReaderManagerDelegate.h"
#include "reader/state/PartUrlListRequest.h"

// Looks for pages on the device in a fixed order: a finished download first, then the cached page
// list. Only a chapter with neither returns true. The delegate is held as a weak pointer, so it is
// locked once here, and with no delegate the answer is the same but no count is reported.
bool CurrentBookReadManager::needDownloadImageUrlsWithBookPart(const std::shared_ptr<BookPart>& part) {
    if (!part) return false;
    auto d = delegate.lock();
    if (isFinished(*part)) {
        const auto count = static_cast<long long>(pageFileNames(*part).size());
        // With totalpage 20 and 18 page files, the delegate is told 18. A count of 0 is not
        // reported, and a count that equals totalpage is still reported while totalpageStandsIn is
        // set.
        if (count > 0 && (count != part->totalpage || part->totalpageStandsIn) && d)
            d->currentManager(*this, part, true, count, std::nullopt);
        return false;
    }
    if (auto pages = cachedPageList(*part)) {
        const auto count = static_cast<long long>(pages->size());
        if ((count != part->totalpage || part->totalpageStandsIn) && d)
            d->currentManager(*this, part, true, count, std::nullopt);
        // cachedPageList gives nothing for an empty array, so such a chapter falls through and is
        // requested.
        return false;
    }
    return true;
}

// The current chapter comes from bookInfo_ but its neighbours from indexPath, so the path must
// already point into the current chapter. Its request is started before theirs.
void CurrentBookReadManager::getUrlListWithIndexPath(IndexPath indexPath) {
    if (auto current = bookInfo_->currentBookPart; current && needDownloadImageUrlsWithBookPart(current))
        addToPartUrlListQueueWithBookPart(current);
    // The next newer chapter sits one section further in normal order, one section back with the
    // left hand; the next older one the other way.
    const long long newer = leftHand() ? indexPath.section - 1 : indexPath.section + 1;
    // With 10 chapters, element 6 is section 3 in normal order, and its newer neighbour, element
    // 5, is section 4; with the left hand it is section 6 and the newer one is section 5.
    const long long older = leftHand() ? indexPath.section + 1 : indexPath.section - 1;
    // At the newest chapter the computed section would fall outside the list.
    if (!isCurrentPartLastPart()) {
        if (auto part = bookPartWithIndexPathSection(newer); part && needDownloadImageUrlsWithBookPart(part))
            addToPartUrlListQueueWithBookPart(part);
    }
    if (!isCurrentPartFirstPart()) {
        if (auto part = bookPartWithIndexPathSection(older); part && needDownloadImageUrlsWithBookPart(part))
            addToPartUrlListQueueWithBookPart(part);
    }
}

void CurrentBookReadManager::addToPartUrlListQueueWithBookPart(const std::shared_ptr<BookPart>& part) {
    if (!part) return;
    auto found = std::find_if(partUrlListQueue_.begin(), partUrlListQueue_.end(), [&](const auto& request) {
        return request->bookPart && request->bookPart->part_id == part->part_id;
    });
    if (found != partUrlListQueue_.end()) {
        // A new request starts; a failed one when it was started at least 2 s ago; a running or
        // done one is left alone.
        auto request = *found;
        if (request->status == PartUrlListRequest::kStatusNew || request->mayStartAgain()) request->startRequest();
    } else {
        auto request = std::make_shared<PartUrlListRequest>();
        request->currentBookId = bookInfo_->currentBookId;
        request->bookPart = part;
        request->partVersion = readerSetup_->partVersion;
        // Queued before it starts, so whatever startRequest sets off already finds it here.
        partUrlListQueue_.push_back(request);
        request->startRequest();
    }
    // Failed requests stay queued, since mayStartAgain needs them to judge the wait.
    std::erase_if(partUrlListQueue_,
                  [](const auto& request) { return request->status == PartUrlListRequest::kStatusDone; });
}

void CurrentBookReadManager::askForPageListWithIndexPath(IndexPath indexPath) {
    const auto part = bookPartWithIndexPathSection(indexPath.section);
    if (!part || !needDownloadImageUrlsWithBookPart(part)) return;
    auto found = std::find_if(partUrlListQueue_.begin(), partUrlListQueue_.end(), [&](const auto& request) {
        return request->bookPart && request->bookPart->part_id == part->part_id;
    });
    if (found == partUrlListQueue_.end()) {
        addToPartUrlListQueueWithBookPart(part);
        return;
    }
    // A shared copy keeps the request alive even if the queue changes while it starts.
    const auto request = *found;
    // Testing for the failed status directly, not through mayStartAgain, is what skips the 2 s
    // wait.
    if (request->status == PartUrlListRequest::kStatusNew || request->status == PartUrlListRequest::kStatusFailed)
        request->startRequest();
}

bool CurrentBookReadManager::isAwaitingPageList() const {
    return std::any_of(partUrlListQueue_.begin(), partUrlListQueue_.end(),
                       [](const auto& request) { return request->status == PartUrlListRequest::kStatusRunning; });
}
