#pragma once
// What the comic-detail actions of the stand-in server serve and what tests change in them: each
// station book's chapter count, update time and progress (new chapters are published when a test
// asks), and requests held in flight at a test's request.
//
// Progress on the wire follows the application: 1 serialising, 0 finished (the sample catalogue's
// own field counts the other way). Safe from any thread (one lock).
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/apiserver/SampleCatalogue.h"

namespace apiserver {

class ComicDetailState {
public:
    explicit ComicDetailState(std::shared_ptr<const SampleCatalogue> catalogue);

    const SampleCatalogue& catalogue() const { return *catalogue_; }

    // A station book as it stands now.
    struct StationNow {
        SampleStation station;
        int chapterCount = 0;
        std::string updateTime;    // "yyyy-MM-dd HH:mm:ss"
        int progresstype = 1;      // 1 serialising, 0 finished
        std::string lastPartName;  // name of the newest chapter
        std::string partVersion;   // version of the chapter list; changes with every publication
    };
    std::optional<StationNow> stationNow(long long bookid) const;
    // The station's chapters now (the catalogue's, plus published ones, less withdrawn ones).
    std::vector<SampleChapter> chaptersNow(long long bookid) const;
    // One chapter of the station as it stands now, or nothing when the station does not list it.
    std::optional<SampleChapter> chapterNow(long long bookid, long long partid) const;
    // The comic's update time: that of its most recently updated station.
    std::string comicUpdateTime(long long bigbookid) const;

    // Tests: `count` new chapters at the station (a negative count withdraws chapters), updated at
    // `updateTime`. False for an unknown station.
    bool publishChapters(long long bookid, int count, const std::string& updateTime);
    // Tests: the station's comic finished (or serialising again).
    bool setFinished(long long bookid, bool finished);

    // The stations among `entries` ({"bookid", "updatetime"}) updated after the time sent (an empty
    // or missing time counts as never), each once, as the update check's "books" elements.
    nlohmann::json updatesSince(const nlohmann::json& entries) const;

    // Tests: requests of the action wait at the server (after being recorded) until released, for
    // at most `kMaxHoldSeconds`. `releaseAll` lets every held request go.
    static constexpr double kMaxHoldSeconds = 15.0;
    void holdAction(const std::string& action);
    void releaseAction(const std::string& action);
    void releaseAll();
    // Requests of the action waiting now.
    int waitingCount(const std::string& action) const;
    // Server use: waits while the action is held.
    void waitWhileHeld(const std::string& action);

private:
    struct Change {
        int addedChapters = 0;
        std::optional<std::string> updateTime;
        std::optional<int> progresstype;
        int publications = 0;
    };
    std::optional<StationNow> stationNowLocked(long long bookid) const;

    std::shared_ptr<const SampleCatalogue> catalogue_;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    std::map<long long, Change> changes_;
    std::set<std::string> held_;
    std::map<std::string, int> waiting_;
};

}  // namespace apiserver
