#pragma once
// The update check of collected comics, once per launch: asks the server ("comicsupdateinfo_sb")
// which collected comics' station books have new chapters since the update time stored with them,
// records for each its newest chapter's text, its count of new chapters (the shelf's badge) and the
// station's new chapter count and time, and tells the reader in one alert which comics were
// updated.
//
// Start-up calls `startUpdateComicsInfo` once, after the tab bar, the help pages and the prefetch of
// the hottest comics. Everything runs on the main loop; the alert is posted to it.
#include <string>
#include <vector>

#include "core/store/Book.h"
#include "platform/foundation/Value.h"

class VUpdateComicInfoHelper {
public:
    VUpdateComicInfoHelper() = delete;

    static constexpr const char* kAction = "comicsupdateinfo_sb";
    static constexpr const char* kAlertTitleFormat = "您有%lu部漫画更新啦！如下：";
    static constexpr const char* kAlertButton = "我知道了";
    static constexpr const char* kPrefixSerialising = "最近更新：";
    static constexpr const char* kPrefixFinished = "已完结：";
    // Comics listed by name in the alert; more are shown as "......".
    static constexpr long kListedComics = 10;

    // Starts the check unless there is no network, no collected comic has stations, or a check
    // already started in this launch. True when the request went out.
    static bool startUpdateComicsInfo();

    // The request entries {"bookid": number, "updatetime": text} of the collected comics.
    static platform::Value queryNeedUpdateBooks();
    static platform::Value queryNeedUpdateBooksFromBigBook();
    // One {"bigbook_id", "read_bookid"} per collected comic, in row order.
    static std::vector<platform::Value> queryNeedUpdateBigBooks();
    // The elements in order, each kept at its first occurrence only.
    static platform::Value arrayWithMemberIsOnly(const platform::Value& array);
    // Sends the request; the reply's "books" go to needUpdateWithArray.
    static void updateComicInfoWithBooks(const platform::Value& books);
    // Records the updates of the reply's "books" and posts the alert when any was recorded.
    static void needUpdateWithArray(const platform::Value& books);

    // One reply element as a station book. The reply has keys of its own: "bookid", "bookname",
    // "author", "totalpart", "progresstype", "gradescore", "updatetime"; "lastpartname" with the
    // update prefix makes `lastUpdateName`.
    static Book bookOfUpdateEntry(const platform::Value& entry);
    // The alert's title for `total` reply elements (recorded or skipped), and its message listing
    // the recorded comics' names.
    static std::string alertTitle(std::size_t total);
    static std::string alertMessage(const std::vector<std::string>& names);

    // Tests: a new launch.
    static void resetForTesting();
};
