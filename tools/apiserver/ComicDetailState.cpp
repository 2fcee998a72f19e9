/*
 * Lays the changes tests make over a read-only sample catalogue and reports each station book as
 * it stands now. Readers go through stationNowLocked, which merges the catalogue's station with
 * its entry in changes_, so a station without an entry shows its seeded values. One mutex guards
 * the changes, the held action names and the waiter counts. A request thread parks in
 * waitWhileHeld on released_ until its action's name leaves held_ or the time limit passes.
 */
#include "tools/apiserver/ComicDetailState.h"

#include <algorithm>

#include "tools/apiserver/ActionArgs.h"

namespace apiserver {
namespace {

using nlohmann::json;

// Station update times lie an hour apart per station, counted back from the newest seeded topic.
std::string baseUpdateTime(const SampleStation& station) {
    const long long index = station.bigbookid - SampleCatalogue::kFirstComicId;
    // With index 2 and sourceIndex 1 the time lies 2 × 7 + 1 = 15 hours before kNewestTopicTime.
    // The times of different stations stay distinct as long as sourceIndex is between 0 and 6.
    return SampleCatalogue::timeText(SampleCatalogue::kNewestTopicTime - (index * 7 + station.sourceIndex) * 3600);
}

// Turns "2024-01-02 03:04:05" into "20240102030405".
std::string digitsOf(const std::string& text) {
    std::string digits;
    for (char c : text)
        if (c >= '0' && c <= '9') digits.push_back(c);
    return digits;
}

}  // namespace

ComicDetailState::ComicDetailState(std::shared_ptr<const SampleCatalogue> catalogue) : catalogue_(std::move(catalogue)) {}


// The caller must hold mutex_, because this reads changes_. The mutex is not recursive, so methods
// that already hold it must call this one and not stationNow, which would lock it a second time.
std::optional<ComicDetailState::StationNow> ComicDetailState::stationNowLocked(long long bookid) const {
    auto station = catalogue_->station(bookid);
    if (!station) return std::nullopt;
    const SampleComic* comic = catalogue_->comic(station->bigbookid);
    StationNow now;
    now.station = *station;
    now.chapterCount = station->chapterCount;
    now.updateTime = baseUpdateTime(*station);
    // A station whose comic is not found counts as serialising.
    now.progresstype = comic && comic->progresstype == 1 ? 0 : 1;
    int publications = 0;
    if (auto it = changes_.find(bookid); it != changes_.end()) {
        // Withdrawals may exceed what the station has: 12 chapters with 20 withdrawn give 0, not
        // -8. chaptersNow relies on this when it converts the count to an unsigned size.
        now.chapterCount = std::max(0, now.chapterCount + it->second.addedChapters);
        if (it->second.updateTime) now.updateTime = *it->second.updateTime;
        if (it->second.progresstype) now.progresstype = *it->second.progresstype;
        publications = it->second.publications;
    }
    now.lastPartName = now.chapterCount > 0 ? "第" + std::to_string(now.chapterCount) + "话" : "";
    // The publication counter keeps versions apart when two publications carry the same update
    // time: "20240102030405.1" is followed by "20240102030405.2".
    now.partVersion = digitsOf(now.updateTime) + "." + std::to_string(publications);
    return now;
}

std::optional<ComicDetailState::StationNow> ComicDetailState::stationNow(long long bookid) const {
    std::lock_guard lock(mutex_);
    return stationNowLocked(bookid);
}

std::vector<SampleChapter> ComicDetailState::chaptersNow(long long bookid) const {
    // The lock is released once the snapshot is taken, so a publication during the loop does not
    // alter the list being built.
    auto now = stationNow(bookid);
    std::vector<SampleChapter> chapters;
    if (!now) return chapters;
    chapters.reserve(static_cast<std::size_t>(now->chapterCount));
    for (int n = 1; n <= now->chapterCount; ++n) chapters.push_back(catalogue_->chapterAt(bookid, n));
    return chapters;
}

std::optional<SampleChapter> ComicDetailState::chapterNow(long long bookid, long long partid) const {
    auto now = stationNow(bookid);
    if (!now) return std::nullopt;
    // Chapter n of a station has the id bookid × 100000 + n.
    const long long n = partid - bookid * 100000;
    // For bookid 12, partid 1200003 gives n = 3. The range check also comes before the cast to
    // int, so an oversized n is refused and not truncated.
    if (n < 1 || n > now->chapterCount) return std::nullopt;
    return catalogue_->chapterAt(bookid, static_cast<int>(n));
}

std::string ComicDetailState::comicUpdateTime(long long bigbookid) const {
    // Held across the whole loop, so that all stations are read from the same state. A comic
    // without stations yields an empty text, which sorts before any time.
    std::lock_guard lock(mutex_);
    std::string newest;
    for (const auto& station : catalogue_->stationsOf(bigbookid))
        if (auto now = stationNowLocked(station.bookid)) newest = std::max(newest, now->updateTime);
    return newest;
}

bool ComicDetailState::publishChapters(long long bookid, int count, const std::string& updateTime) {
    std::lock_guard lock(mutex_);
    // Must come before changes_[bookid], which would create an entry for an unknown station.
    if (!catalogue_->station(bookid)) return false;
    Change& change = changes_[bookid];
    // Counts add up over calls: 3 published and then 1 withdrawn leave 2 added.
    change.addedChapters += count;
    change.updateTime = updateTime;
    ++change.publications;
    return true;
}

bool ComicDetailState::setFinished(long long bookid, bool finished) {
    std::lock_guard lock(mutex_);
    if (!catalogue_->station(bookid)) return false;
    changes_[bookid].progresstype = finished ? 0 : 1;
    return true;
}

json ComicDetailState::updatesSince(const json& entries) const {
    std::lock_guard lock(mutex_);
    json books = json::array();
    if (!entries.is_array()) return books;
    std::set<long long> listed;
    for (const auto& entry : entries) {
        if (!entry.is_object()) continue;
        std::optional<long long> bookid;
        if (auto it = entry.find("bookid"); it != entry.end()) {
            if (it->is_number_integer()) bookid = it->get<long long>();
            else if (it->is_string()) bookid = args::parseDecimal(it->get<std::string>());
        }
        // An entry without a usable id is skipped, and so is a station already reported.
        if (!bookid || listed.count(*bookid)) continue;
        auto now = stationNowLocked(*bookid);
        if (!now) continue;
        std::string sent;
        if (auto it = entry.find("updatetime"); it != entry.end() && it->is_string()) sent = it->get<std::string>();
        // Times are "yyyy-MM-dd HH:mm:ss" texts, so text order is time order.
        if (!sent.empty() && now->updateTime <= sent) continue;
        // Recorded only once the station is reported, so an up-to-date entry does not suppress a
        // later entry for the same book with an older time.
        listed.insert(*bookid);
        const SampleComic* comic = catalogue_->comic(now->station.bigbookid);
        books.push_back(json{{"bookid", *bookid},
                             {"bookname", comic ? comic->name : ""},
                             {"author", comic ? comic->author : ""},
                             {"totalpart", now->chapterCount},
                             {"progresstype", now->progresstype},
                             {"gradescore", comic ? comic->score : 0.0},
                             {"updatetime", now->updateTime},
                             {"lastpartname", now->lastPartName}});
    }
    return books;
}

void ComicDetailState::holdAction(const std::string& action) {
    std::lock_guard lock(mutex_);
    held_.insert(action);
}

void ComicDetailState::releaseAction(const std::string& action) {
    std::lock_guard lock(mutex_);
    held_.erase(action);
    // Waiters of every action share released_, so all are woken and each checks its own action's
    // name again.
    released_.notify_all();
}

void ComicDetailState::releaseAll() {
    std::lock_guard lock(mutex_);
    held_.clear();
    released_.notify_all();
}

int ComicDetailState::waitingCount(const std::string& action) const {
    std::lock_guard lock(mutex_);
    auto it = waiting_.find(action);
    return it == waiting_.end() ? 0 : it->second;
}

void ComicDetailState::waitWhileHeld(const std::string& action) {
    std::unique_lock lock(mutex_);
    if (!held_.count(action)) return;
    // Raised under the lock that wait_for gives up only while sleeping, so a test that sees the
    // count knows the request is really waiting.
    ++waiting_[action];
    // Timeout and release end alike: the request simply goes on. The predicate sends a thread
    // woken for another action back to waiting.
    released_.wait_for(lock, std::chrono::duration<double>(kMaxHoldSeconds),
                       [&] { return !held_.count(action); });
    --waiting_[action];
}

}  // namespace apiserver
