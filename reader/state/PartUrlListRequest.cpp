/*
 * Gets one chapter's page list, from the cache if it can and from the server otherwise, and
 * reports the page count to the reading screen. `startRequest` takes hold of the delegate first,
 * then checks the ids, then looks in the cache, then sends. `status` records how far the request
 * came, and together with the start time it decides whether the request may run again.
 */
#include "reader/state/PartUrlListRequest.h"

#include "core/net/NetHTTPServer.h"
#include "core/store/ComicCacheManager.h"
#include "core/util/Tool.h"
#include "platform/foundation/DecimalText.h"
#include "platform/runtime/Clock.h"
#include "reader/state/CurrentBookReadManager.h"
#include "reader/state/CurrentBookReaderManagerDelegate.h"
#include "reader/state/PageList.h"

using platform::Value;

Value PartUrlListRequest::requestParams() const {
    Value params = Value::object();
    params["bookid"] = currentBookId.value_or("");
    params["partid"] = bookPart && bookPart->part_id ? *bookPart->part_id : std::string();
    if (bookPart && bookPart->partUrl) params["parturl"] = Tool::encodeToPercentEscapeString(*bookPart->partUrl);
    params["partVersion"] = partVersion.value_or("1");
    return params;
}

bool PartUrlListRequest::mayStartAgain() const {
    // The wait counts from the start, not from the failure: a request started at 10.0 s that fails
    // at 10.5 s may start again from 12.0 s, and one that took 3 s to fail may start again at
    // once.
    return status == kStatusFailed && platform::Clock::monotonic() >= startedAt_ + kRetryInterval;
}

void PartUrlListRequest::failed() { status = kStatusFailed; }

void PartUrlListRequest::startRequest() {
    status = kStatusRunning;
    startedAt_ = platform::Clock::monotonic();
    if (!partVersion) partVersion = "1";
    auto& manager = CurrentBookReadManager::shareCurrentBookReadManager();
    // The screen that asked hears the answer, even when it is no longer the manager's delegate.
    std::shared_ptr<CurrentBookReaderManagerDelegate> delegate = manager.delegate.lock();
    const std::string bookId = currentBookId.value_or("");
    const std::string partId = bookPart && bookPart->part_id ? *bookPart->part_id : std::string();

    if (!platform::decimalValue(bookId) || !platform::decimalValue(partId)) {
        failed();
        if (delegate) delegate->currentManager(manager, bookPart, false, 0, std::string(kFailureText));
        return;
    }

    if (auto cached = PageList::cached(bookId, partId)) {
        status = kStatusDone;
        const auto count = static_cast<long long>(cached->size());
        if (delegate) delegate->currentManager(manager, bookPart, bookPart->totalpage != count, count, std::nullopt);
        return;
    }

    // The reply holds the request only weakly, so a pending reply doesn't keep a dropped request
    // alive. The delegate is held strongly and still hears the failure, with a null chapter.
    std::weak_ptr<PartUrlListRequest> weak = weak_from_this();
    NetHTTPServer::requestWithURLString(
        kAction, requestParams(), "POST", NetHTTPServer::kEncryptOptionSealed,
        [weak, delegate](const Value& result, const std::optional<std::string>&) {
            auto& manager = CurrentBookReadManager::shareCurrentBookReadManager();
            // Holding the lock to the end of the reply keeps the request alive even if a callback
            // makes its owner drop it.
            auto self = weak.lock();
            const bool usable = self && self->bookPart && self->currentBookId && !self->currentBookId->empty() &&
                                self->bookPart->part_id && !self->bookPart->part_id->empty();
            const auto list = usable ? PageList::fromValue(result) : std::nullopt;
            if (list) {
                // The list goes to the cache before the delegate and the manager are told, since
                // both may act on the chapter's pages at once.
                ComicCacheManager::cacheBookPartImageUrls(*list, *self->currentBookId, *self->bookPart->part_id);
                self->status = kStatusDone;
                const auto count = static_cast<long long>(list->size());
                // With a stored `totalpage` of 20 and a list of 18 entries, the delegate gets true
                // and 18.
                if (delegate)
                    delegate->currentManager(manager, self->bookPart, self->bookPart->totalpage != count, count,
                                             std::nullopt);
                // The chapter's pages can show now: its position is stored from here on.
                if (self->bookPart) manager.pageListArrivedForBookPart(*self->bookPart);
                return;
            }
            if (self) self->failed();
            // An empty array is the station's own answer about the chapter, so the manager hears
            // of it separately from other failures. The request still ends as failed.
            if (usable && result.is_array() && result.empty()) manager.pageListAnsweredEmpty(*self->bookPart);
            if (delegate)
                delegate->currentManager(manager, self ? self->bookPart : nullptr, false, 0, std::string(kFailureText));
        });
}
