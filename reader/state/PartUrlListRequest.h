#pragma once
// One chapter's page-list request ("comicsread_v3", sealed POST). The manager's queue owns it; its
// reply (a page list: a non-empty array) caches the list under the chapter's page-list key and
// tells the manager's delegate the chapter's page count, or "章节请求失败". A failed request is
// started again by the next page change that needs its chapter, but at most once every 2 s, so
// that page turns against a failing server do not send a request each. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "core/store/BookPart.h"
#include "platform/foundation/Value.h"

class PartUrlListRequest : public std::enable_shared_from_this<PartUrlListRequest> {
public:
    static constexpr int kStatusNew = 0;
    static constexpr int kStatusRunning = 1;
    static constexpr int kStatusDone = 2;
    static constexpr int kStatusFailed = 3;
    static constexpr const char* kAction = "comicsread_v3";
    static constexpr const char* kFailureText = "章节请求失败";
    // Shortest time between two starts of a failed request.
    static constexpr double kRetryInterval = 2.0;

    int status = kStatusNew;
    std::optional<std::string> currentBookId;
    std::optional<std::string> partVersion;
    std::shared_ptr<BookPart> bookPart;

    // Runs the request once: answers from the cached list when there is one with at least one
    // entry, else sends. Ids that are not decimal numbers send nothing and fail at once.
    void startRequest();
    // A failed request started at least `kRetryInterval` ago (the manager's queue starts it again).
    bool mayStartAgain() const;

    // The request's parameters: "bookid", "partid", "parturl" (escaped, only with an address) and
    // "partVersion" ("1" when none).
    platform::Value requestParams() const;

private:
    void failed();

    double startedAt_ = 0;  // monotonic seconds
};
