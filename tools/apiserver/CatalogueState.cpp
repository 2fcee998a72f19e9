/*
 * Keeps what users change over a read-only sample catalogue, in memory and in a journal. The
 * constructor copies the seeds made for the catalogue's shape and replays the journal over them.
 * From then on a method that changes kept data takes the mutex, checks the request and hands
 * commit a JSON change; commit appends it to the journal and passes it to apply, the same code
 * that replay runs, so a restart rebuilds what was live. keptNow writes the state back as changes
 * for compaction, so whatever it writes apply must be able to read. Login tokens stay outside this
 * path and are held in memory only. The private helpers take no lock and rely on their caller
 * holding it.
 */
#include "tools/apiserver/CatalogueState.h"

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <limits>
#include <stdexcept>

#include "tools/apiserver/ActionArgs.h"
#include "tools/apiserver/PersonPageSeed.h"

namespace apiserver {
namespace {

using nlohmann::json;

// The lenient reader, for records already accepted and for client fields: a missing key, a null, a
// flag or an unreadable text gives 0 instead of an exception. Fractions are cut off, and a text is
// read up to its first non-digit, so "12abc" gives 12. Use wholeNumber where a wrong type must be
// refused.
long long numberOf(const json& dict, const char* key) {
    auto it = dict.find(key);
    if (it == dict.end()) return 0;
    if (it->is_number()) return it->get<long long>();
    if (it->is_string()) {
        try {
            return std::stoll(it->get<std::string>());
        } catch (...) {
            return 0;
        }
    }
    return 0;
}

// Whole seconds, so two records made within one second carry the same text; topicList falls back
// on the ids to order them.
std::string nowText() {
    const auto now = std::chrono::system_clock::now();
    return SampleCatalogue::timeText(std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count());
}

// The 1-based page's range [first, end) of `count` items; empty for a page out of range.
std::pair<std::size_t, std::size_t> pageRange(std::size_t count, int pageno, int pagesize) {
    // For 45 items, page 3 of size 20 gives [40, 45). Page 4 starts at 60, past the end, and gives
    // the empty range {0, 0}, over which the callers' loops do not run.
    if (pageno < 1 || pagesize < 1) return {0, 0};
    // Both factors are widened before the multiplication, as a large page number times the page
    // size could overflow an int.
    const std::size_t first = static_cast<std::size_t>(pageno - 1) * static_cast<std::size_t>(pagesize);
    if (first >= count) return {0, 0};
    return {first, std::min(count, first + static_cast<std::size_t>(pagesize))};
}

// The slice of `items` for a 1-based page, each item made by `make` (only the page's are made).
template <typename Items, typename Make>
json page(const Items& items, int pageno, int pagesize, Make make) {
    // Made an array at once, because a default json is null and an empty page would be sent as
    // null instead of [].
    json out = json::array();
    const auto [first, end] = pageRange(items.size(), pageno, pagesize);
    for (std::size_t i = first; i < end; ++i) out.push_back(make(items[i]));
    return out;
}

// A text field cut to `limit` bytes at a character boundary; other values as they are.
json shortened(const json& value, std::size_t limit) {
    // The limit counts bytes of UTF-8, not characters. Past this line the text is longer than the
    // limit, so text[limit] below is a valid index.
    if (!value.is_string() || value.get_ref<const std::string&>().size() <= limit) return value;
    std::string text = value.get<std::string>();
    // Steps back while the first byte to be dropped is a continuation byte. With a limit of 4 and
    // two characters of three bytes each, byte 4 lies inside the second, so the cut moves to 3 and
    // one whole character stays. Half a character would make the json library throw when the value
    // is dumped.
    std::size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text.resize(cut);
    return text;
}


// The checks a kept change passes before it is made: each kind of record shaped as the write path
// shapes it, within the bounds the write path holds it to. A record of another shape would be kept
// whole and break the lists that read it later. Each throws std::invalid_argument, naming what is
// wrong, before anything changes.
void require(bool holds, const std::string& what) {
    if (!holds) throw std::invalid_argument(what);
}

// A missing key yields a shared null, so callers can test the type without a separate check for
// presence, and absent and null look alike. The reference otherwise points into the record and is
// valid as long as the record is.
const json& field(const json& record, const char* key) {
    static const json absent;
    const auto it = record.find(key);
    return it == record.end() ? absent : *it;
}

// The strict counterpart of numberOf: a missing key, 3.0 and "3" all throw.
long long wholeNumber(const json& record, const char* key) {
    const json& value = field(record, key);
    require(value.is_number_integer(), std::string("\"") + key + "\" is not a whole number");
    return value.get<long long>();
}

// Returns a reference into the record, so the record has to outlive its use.
const std::string& textOf(const json& record, const char* key) {
    const json& value = field(record, key);
    require(value.is_string(), std::string("\"") + key + "\" is not a text");
    return value.get_ref<const std::string&>();
}

bool flagOf(const json& record, const char* key) {
    const json& value = field(record, key);
    require(value.is_boolean(), std::string("\"") + key + "\" is not true or false");
    return value.get<bool>();
}

void requireObject(const json& value, const char* what) { require(value.is_object(), std::string(what) + " is not a record"); }

// Fields the lists read as numbers, when present, are whole numbers; texts are texts of the bound.
void requireNumbers(const json& record, std::initializer_list<const char*> keys) {
    for (const char* key : keys)
        if (record.contains(key)) wholeNumber(record, key);
}

// An optional field may be left out, but if the key is there its value must be a text: a null is
// refused.
void requireText(const json& record, const char* key, std::size_t longest, bool required) {
    if (!required && !record.contains(key)) return;
    require(args::withinUtf16Units(textOf(record, key), longest), std::string("\"") + key + "\" is longer than its bound");
}

// Only "id" and "createtime" have to be present; the other fields are checked when they occur.
// Whether the id is already in use is for the callers to check, since that depends on the state.
void checkReply(const json& reply) {
    requireObject(reply, "the reply");
    const long long id = wholeNumber(reply, "id");
    requireNumbers(reply, {"position", "userid", "toptype", "replyuserid", "praisenum", "userlevel"});
    textOf(reply, "createtime");
    requireText(reply, "content", CatalogueState::kLongestReply, false);
    if (reply.contains("replyList")) {
        require(reply["replyList"].is_array(), "\"replyList\" is not a list");
        // Replies to replies carry no id of their own, so being an object is all that is asked of
        // them here.
        for (const auto& nested : reply["replyList"]) requireObject(nested, "a reply to a reply");
    }
    // The id's range last: a record of another shape is named for its shape.
    CatalogueState::kReplyIds.require(id);
}

// "createtime" is mandatory because topicList sorts by it. As with replies, a duplicate id is not
// noticed here but in apply.
void checkTopic(const json& topic) {
    requireObject(topic, "the topic");
    const long long id = wholeNumber(topic, "id");
    textOf(topic, "createtime");
    requireNumbers(topic, {"userid", "communityid", "communitysectionid", "isgood", "toptype", "istop", "replycount",
                           "praisenum", "downloadnum"});
    requireText(topic, "title", CatalogueState::kLongestTopicTitle, false);
    requireText(topic, "content", CatalogueState::kLongestTopicContent, false);
    const json& pictures = field(topic, "picurls");
    // A topic without pictures may have no "picurls" or a null there.
    require(pictures.is_null() || pictures.is_array(), "\"picurls\" is not a list");
    if (pictures.is_array())
        for (const auto& picture : pictures) {
            requireObject(picture, "a picture");
            requireNumbers(picture, {"width", "height"});
        }
    CatalogueState::kTopicIds.require(id);
}

// Unlike the optional fields above, the list must be present: a missing key reads as null and is
// refused.
std::vector<long long> numbersOf(const json& record, const char* key) {
    const json& list = field(record, key);
    require(list.is_array(), std::string("\"") + key + "\" is not a list");
    std::vector<long long> out;
    for (const auto& item : list) {
        require(item.is_number_integer(), std::string("\"") + key + "\" holds what is no whole number");
        out.push_back(item.get<long long>());
    }
    return out;
}

}  // namespace

// The starting state for one catalogue shape. `topicIndex` maps a topic's id to its position in
// `topics`, and `replyTopic` maps a reply's id to its topic's id. Positions stay right because
// topics are appended or replaced in place, and deleting one merely sets a flag.
struct CatalogueState::Seeds {
    std::vector<TopicEntry> topics;
    std::map<long long, std::size_t> topicIndex;
    std::map<long long, long long> replyTopic;
    // One more than the highest reply id seen, and no lower than the first id of the range.
    long long nextReplyId = SampleCatalogue::kFirstReplyId;
    // Per user id, as text, the shelf entries by comic id; the map's order is the order in which
    // collectionOf lists them.
    std::map<std::string, std::map<long long, json>> collections;
    std::set<long long> circleSections;
};

// Seeds are made once per shape and kept for the life of the process. The lock is held while they
// are made, so a second caller with the same shape waits and then shares the result. They are
// handed out as const, and each state works on its own copy.
std::shared_ptr<const CatalogueState::Seeds> CatalogueState::seedsOf(const SampleCatalogue& catalogue) {
    static std::mutex mutex;
    static std::vector<std::pair<CatalogueShape, std::shared_ptr<const Seeds>>> made;
    std::lock_guard lock(mutex);
    for (const auto& [shape, seeds] : made)
        if (shape == catalogue.shape()) return seeds;

    auto seeds = std::make_shared<Seeds>();
    for (auto& seed : catalogue.seedTopics()) {
        TopicEntry entry;
        const long long id = numberOf(seed.topic, "id");
        for (const auto& reply : seed.replies) {
            const long long replyId = numberOf(reply, "id");
            seeds->replyTopic[replyId] = id;
            seeds->nextReplyId = std::max(seeds->nextReplyId, replyId + 1);
        }
        // Moved only now: the ids above had to be read while the topic and its replies were still
        // in place.
        entry.topic = std::move(seed.topic);
        entry.replies = std::move(seed.replies);
        entry.praisers = std::move(seed.praisers);
        // The size before the append is the position the entry is about to take; the two lines
        // must stay in this order.
        seeds->topicIndex[id] = seeds->topics.size();
        seeds->topics.push_back(std::move(entry));
    }
    // The users' home pages: the seeded author's topics after every other topic, and two shelves.
    long long nextTopic = SampleCatalogue::kFirstTopicId;
    // One past the highest id so far, so that the author's topics made below cannot take the id of
    // a seeded one.
    for (const auto& entry : seeds->topics) nextTopic = std::max(nextTopic, numberOf(entry.topic, "id") + 1);
    for (auto& topic : PersonPageSeed::authorTopics(catalogue, nextTopic)) {
        TopicEntry entry;
        const long long id = numberOf(topic, "id");
        entry.topic = std::move(topic);
        seeds->topicIndex[id] = seeds->topics.size();
        seeds->topics.push_back(std::move(entry));
    }
    seeds->collections[std::to_string(PersonPageSeed::kShelfUserId)] = PersonPageSeed::shelf(catalogue);
    // The seeded author keeps the same shelf, so that the author's page shows both of its lists.
    seeds->collections[std::to_string(PersonPageSeed::kAuthorId)] = PersonPageSeed::shelf(catalogue);
    for (const auto& circle : catalogue.circles()) seeds->circleSections.insert(circle.sectionid);
    made.emplace_back(catalogue.shape(), seeds);
    return seeds;
}

CatalogueState::CatalogueState(std::shared_ptr<const SampleCatalogue> catalogue, std::filesystem::path journalFile,
                               std::size_t compactionFloor)
    : catalogue_(std::move(catalogue)), journal_(std::move(journalFile), true, compactionFloor) {
    // The members are copies, so changes here reach neither the cached seeds nor another state of
    // the same shape. They have to be in place before the replay, because kept changes refer to
    // seeded topics and replies by id, and apply passes over a change whose topic it cannot find.
    const auto seeds = seedsOf(*catalogue_);
    topics_ = seeds->topics;
    topicIndex_ = seeds->topicIndex;
    replyTopic_ = seeds->replyTopic;
    nextReplyId_ = seeds->nextReplyId;
    collections_ = seeds->collections;
    circleSections_ = seeds->circleSections;
    // What users changed since the catalogue was made, over the seeds.
    std::lock_guard lock(mutex_);
    // Goes through apply and not commit, which would append every replayed change to the journal
    // again.
    journal_.replay([this](const json& change) { apply(change); });
    // Must follow the replay: keptNow describes the state in memory, and a journal rewritten
    // earlier would lose whatever had not been applied yet.
    journal_.compactIfGrown([this] { return keptNow(); });
}

// The single way a live change is made; the caller holds the mutex. The journal comes first, so a
// change that cannot be written is not shown to anyone. If apply then refuses it, the journal is
// cut back to its earlier length, and a later replay does not meet the refused record.
void CatalogueState::commit(const json& change) {
    const std::size_t before = journal_.bytes();
    if (!journal_.append(change)) throw std::runtime_error("cannot keep the change");
    try {
        apply(change);
    } catch (const std::exception&) {
        // Refused: the answer is an error, and the journal is as it was.
        journal_.takeBack(before);
        throw;
    }
    // Only after apply, so that a rewritten journal contains the change just made.
    journal_.compactIfGrown([this] { return keptNow(); });
}

// Finds an id but does not reserve it: the id counts as taken once apply has stored the record.
// The caller therefore holds the lock from here until its commit returns, or two requests could
// get the same id. `highestGiven` is the last id given, not the next one.
template <typename Held>
long long CatalogueState::freshId(const IdRange& range, long long highestGiven, const Held& held) {
    const auto id = range.fresh(highestGiven, held);
    if (!id) throw std::runtime_error(std::string("no ") + range.kind + " id is left to give");
    return *id;
}

// The changes that, applied over fresh seeds, give the present state again. Anything new that
// apply stores needs a record here too, or the next compaction drops it. Seeded topics and shelves
// nobody changed are left out, since the seeds bring them back.
std::vector<json> CatalogueState::keptNow() const {
    std::vector<json> kept;
    for (const auto& entry : topics_) {
        if (!entry.changed) continue;
        // One record stands for the topic's whole history, whether the topic was seeded or posted,
        // so a hundred praises and replies shrink to a single line of state.
        kept.push_back(json{{"op", "topicState"},
                            {"topic", entry.topic},
                            {"replies", entry.replies},
                            {"deletedReplies", entry.deletedReplies},
                            {"praisers", entry.praisers},
                            {"deleted", entry.deleted}});
    }
    for (const auto& [pageid, comments] : postedBullets_)
        for (const auto& comment : comments) kept.push_back(json{{"op", "bullet"}, {"page", pageid}, {"comment", comment}});
    // A shelf the user emptied is still written, with an empty list. Without that record a seeded
    // shelf would come back in full at the next start.
    for (const auto& user : changedShelves_) {
        json infos = json::array();
        if (auto shelf = collections_.find(user); shelf != collections_.end())
            for (const auto& [id, info] : shelf->second) infos.push_back(info);
        kept.push_back(json{{"op", "shelfState"}, {"user", user}, {"infos", std::move(infos)}});
    }
    // The total replaces the single clicks: 500 "adclick" changes become one "adcount" of 500.
    for (const auto& [position, count] : adClicks_)
        kept.push_back(json{{"op", "adcount"}, {"position", position}, {"count", count}});
    for (const auto& entry : feedback_) kept.push_back(json{{"op", "feedback"}, {"entry", entry}});
    // Memberships alone are enough. The seeds hold none, so a circle the user left needs no
    // record.
    for (const auto& [user, sections] : circles_)
        for (long long section : sections)
            kept.push_back(json{{"op", "circle"}, {"user", user}, {"section", section}, {"member", true}});
    return kept;
}

// Makes one change, live or replayed, with the mutex held by the caller. A malformed record
// throws, and the checks of each kind run before its first change, because commit takes back the
// journal line but undoes nothing in memory. A well-formed change to an unknown topic or reply is
// passed over silently, so methods that must report a missing target look for it before they
// commit.
void CatalogueState::apply(const json& change) {
    const std::string op = textOf(change, "op");
    if (op == "topic") {
        TopicEntry entry;
        entry.topic = field(change, "topic");
        checkTopic(entry.topic);
        const long long id = numberOf(entry.topic, "id");
        // A second topic under the same id would take over the index entry and leave the first
        // beyond the reach of findTopic.
        require(!findTopic(id), "the id of an earlier topic");
        entry.changed = true;
        topicIndex_[id] = topics_.size();
        topics_.push_back(std::move(entry));
    } else if (op == "topicState") {
        applyTopicState(change);
    } else if (op == "praise") {
        const long long topicId = wholeNumber(change, "topic"), userid = wholeNumber(change, "user");
        const bool add = flagOf(change, "add");
        TopicEntry* entry = findTopic(topicId);
        // Can happen on replay when the journal was written over a catalogue with other topics.
        if (!entry) return;
        entry->changed = true;
        auto& praisers = entry->praisers;
        auto found = std::find(praisers.begin(), praisers.end(), userid);
        // Adding a user twice or removing one who is absent does nothing, so the list holds no
        // duplicate from this path.
        if (add && found == praisers.end()) praisers.push_back(userid);
        if (!add && found != praisers.end()) praisers.erase(found);
        // Counted anew from the list instead of stepped up or down, so the number shown and the
        // list of praisers agree.
        entry->topic["praisenum"] = static_cast<long long>(praisers.size());
    } else if (op == "download") {
        if (TopicEntry* entry = findTopic(wholeNumber(change, "topic"))) {
            entry->topic["downloadnum"] = numberOf(entry->topic, "downloadnum") + 1;
            entry->changed = true;
        }
    } else if (op == "reply" || op == "nested") {
        applyReply(change);
    } else if (op == "manage") {
        applyManage(change);
    } else if (op == "bullet") {
        const std::string& pageid = textOf(change, "page");
        const json& comment = field(change, "comment");
        requireObject(comment, "the comment");
        const long long id = wholeNumber(comment, "id");
        kBulletIds.require(id);
        require(!bulletIds_.contains(id), "the id of an earlier comment");
        bulletIds_.insert(id);
        // Takes the larger value because ids may arrive out of order: compaction groups comments
        // by page, so id 5 of one page can precede id 3 of another, and the next id must still be
        // 6.
        nextBulletId_ = std::max(nextBulletId_, id + 1);
        postedBullets_[pageid].push_back(comment);
    } else if (op == "shelf" || op == "shelfState") {
        const std::string& user = textOf(change, "user");
        const json& infos = field(change, "infos");
        require(infos.is_array(), "\"infos\" is not a list");
        // The whole list is checked before the first entry is used, so a bad entry cannot leave a
        // shelf half changed.
        for (const auto& info : infos) requireObject(info, "a shelf entry");
        changedShelves_.insert(user);
        auto& shelf = collections_[user];
        // "shelfState" replaces the shelf, while "shelf" works on what is there.
        if (op == "shelfState") shelf.clear();
        for (const auto& info : infos) {
            const long long bigbookid = numberOf(info, "bigbookid");
            // Entries take effect in their order: adding comic 5 and then sending it with type 1
            // leaves the shelf without it. In a "shelfState" the type is not looked at, as every
            // entry there is one to keep.
            if (op == "shelf" && numberOf(info, "type") == 1) shelf.erase(bigbookid);
            else shelf[bigbookid] = info;
        }
    } else if (op == "adclick" || op == "adcount") {
        const std::string& position = textOf(change, "position");
        require(position.size() <= kLongestPositionId, "a position id longer than its bound");
        // A single click brings no count; the 0 just lets it pass the range check, which protects
        // the narrowing to int further down.
        const long long count = op == "adcount" ? wholeNumber(change, "count") : 0;
        require(count >= 0 && count <= std::numeric_limits<int>::max(), "a count out of range");
        if (op == "adclick") ++adClicks_[position];
        else adClicks_[position] = static_cast<int>(count);
    } else if (op == "circle") {
        const std::string& user = textOf(change, "user");
        const long long section = wholeNumber(change, "section");
        if (flagOf(change, "member")) {
            circles_[user].insert(section);
        } else if (auto it = circles_.find(user); it != circles_.end()) {
            it->second.erase(section);
            // A user without circles has no entry, so keptNow and circlesOf need no special case
            // for an empty set.
            if (it->second.empty()) circles_.erase(it);
        }
    } else if (op == "feedback") {
        json entry = field(change, "entry");
        requireObject(entry, "the entry");
        const long long id = wholeNumber(entry, "id");
        kFeedbackIds.require(id);
        require(!feedbackIds_.contains(id), "the id of an earlier entry");
        const json& content = field(entry, "content");
        require(!content.is_string() || args::withinUtf16Units(content.get<std::string>(), kLongestFeedback),
                "a text longer than its bound");
        // Measured on the entry as serialised, so field names, the id and any other fields count,
        // not the content alone.
        require(entry.dump().size() <= 2 * kLongestFeedbackRequest, "an entry longer than its bound");
        nextFeedbackId_ = std::max(nextFeedbackId_, id + 1);
        feedbackIds_.insert(id);
        feedback_.push_back(std::move(entry));
        // Over the bound the oldest entry goes, along with its id in the set of ids in use. Its id
        // is read first, as the erase destroys it. nextFeedbackId_ does not step back. Replay
        // drops entries in the same way.
        if (feedback_.size() > kMaxFeedback) {
            feedbackIds_.erase(numberOf(feedback_.front(), "id"));
            feedback_.erase(feedback_.begin());
        }
    } else {
        throw std::invalid_argument("a change of no known kind");
    }
}

// Handles both kinds of reply. A nested one joins the list inside its target and gets no id, no
// place in replyTopic_ and no share in "replycount"; a reply to the topic gets all three.
void CatalogueState::applyReply(const json& change) {
    const json& reply = field(change, "reply");
    if (textOf(change, "op") == "nested") {
        requireObject(reply, "the reply");
        requireText(reply, "content", kLongestReply, false);
        const long long targetId = wholeNumber(change, "target");
        auto owner = replyTopic_.find(targetId);
        TopicEntry* entry = owner == replyTopic_.end() ? nullptr : findTopic(owner->second);
        if (!entry) return;
        entry->changed = true;
        for (auto& kept : entry->replies) {
            // A reply without a "replyList" gets one here: indexing adds a null, and push_back
            // turns a null into an array.
            if (numberOf(kept, "id") == targetId) kept["replyList"].push_back(reply);
        }
        return;
    }
    const long long topicId = wholeNumber(change, "topic");
    // Checked before the topic is looked up, so a malformed reply is refused even when its topic
    // is unknown.
    checkReply(reply);
    const long long id = numberOf(reply, "id");
    require(!replyTopic_.contains(id), "the id of an earlier reply");
    TopicEntry* entry = findTopic(topicId);
    if (!entry) return;
    entry->changed = true;
    entry->replies.push_back(reply);
    replyTopic_[id] = topicId;
    nextReplyId_ = std::max(nextReplyId_, id + 1);
    entry->topic["replycount"] = numberOf(entry->topic, "replycount") + 1;
}

// An idtype of 1 means a topic; any other value is taken for a reply, and manage lets just 1 and 2
// through. An operatetype of 1 marks as good, 2 pins and 3 deletes, and `value` false undoes each
// of them.
void CatalogueState::applyManage(const json& change) {
    const long long targetId = wholeNumber(change, "target");
    const long long operatetype = wholeNumber(change, "operatetype");
    const long long idtype = wholeNumber(change, "idtype");
    const bool value = flagOf(change, "value");
    if (idtype == 1) {
        TopicEntry* entry = findTopic(targetId);
        if (!entry) return;
        entry->changed = true;
        if (operatetype == 1) entry->topic["isgood"] = value ? 1 : 0;
        if (operatetype == 2) {
            // 2 is the value by which topicList recognises a pinned topic; "istop" says the same
            // as 0 or 1.
            entry->topic["toptype"] = value ? 2 : 0;
            entry->topic["istop"] = value ? 1 : 0;
        }
        // Just a flag: the topic stays in the vector, so the positions in topicIndex_ hold and the
        // deletion can be undone.
        if (operatetype == 3) entry->deleted = value;
        return;
    }
    auto owner = replyTopic_.find(targetId);
    TopicEntry* entry = owner == replyTopic_.end() ? nullptr : findTopic(owner->second);
    if (!entry) return;
    entry->changed = true;
    for (auto& reply : entry->replies) {
        if (numberOf(reply, "id") != targetId) continue;
        // For a reply both operations end in the same field, so marking as good and pinning have
        // the same effect.
        if (operatetype == 1 || operatetype == 2) reply["toptype"] = value ? 2 : 0;
        if (operatetype == 3) {
            if (value) entry->deletedReplies.insert(targetId);
            else entry->deletedReplies.erase(targetId);
        }
    }
}

// A topic's whole state, as compaction writes it: it replaces what is kept under its id.
void CatalogueState::applyTopicState(const json& change) {
    // The new entry is built apart from the state, and nothing kept changes until the last check
    // has passed.
    TopicEntry entry;
    entry.topic = field(change, "topic");
    checkTopic(entry.topic);
    const long long id = numberOf(entry.topic, "id");
    const json& replies = field(change, "replies");
    require(replies.is_array(), "\"replies\" is not a list");
    std::set<long long> replyIds;
    for (const auto& reply : replies) {
        checkReply(reply);
        const long long replyId = numberOf(reply, "id");
        auto owner = replyTopic_.find(replyId);
        // A reply id may occur once in the record and must be free or already belong to this
        // topic. If reply 40 is kept under topic 7, a record for topic 7 may bring it again, but
        // one for topic 8 is refused.
        require(replyIds.insert(replyId).second && (owner == replyTopic_.end() || owner->second == id),
                "the id of another reply");
    }
    const auto deletedReplies = numbersOf(change, "deletedReplies");
    entry.praisers = numbersOf(change, "praisers");
    entry.deleted = flagOf(change, "deleted");
    entry.replies = replies.get<std::vector<json>>();
    entry.deletedReplies = std::set<long long>(deletedReplies.begin(), deletedReplies.end());
    entry.changed = true;
    for (long long replyId : replyIds) {
        replyTopic_[replyId] = id;
        nextReplyId_ = std::max(nextReplyId_, replyId + 1);
    }
    // An existing topic is overwritten in place, which keeps its position and so its index entry
    // right; an unknown one is appended.
    if (TopicEntry* kept = findTopic(id)) {
        *kept = std::move(entry);
        return;
    }
    topicIndex_[id] = topics_.size();
    topics_.push_back(std::move(entry));
}

// Finds deleted topics too, so callers that must hide them test `deleted` themselves. The pointer
// goes into a vector: adding a topic may invalidate it, and it must not be used after the lock is
// released.
CatalogueState::TopicEntry* CatalogueState::findTopic(long long id) {
    auto it = topicIndex_.find(id);
    return it == topicIndex_.end() ? nullptr : &topics_[it->second];
}

const CatalogueState::TopicEntry* CatalogueState::findTopic(long long id) const {
    auto it = topicIndex_.find(id);
    return it == topicIndex_.end() ? nullptr : &topics_[it->second];
}

// "ispraised" depends on who is looking, so it is set on a copy and not kept with the topic.
// Viewer 0 has praised nothing.
json CatalogueState::topicForViewer(const TopicEntry& entry, long long viewer) const {
    json topic = entry.topic;
    const bool praised = viewer != 0 && std::find(entry.praisers.begin(), entry.praisers.end(), viewer) != entry.praisers.end();
    topic["ispraised"] = praised ? 1 : 0;
    return topic;
}

json CatalogueState::topicList(const TopicQuery& query) const {
    std::lock_guard lock(mutex_);
    // Pointers, so that filtering and sorting copy no topic; they hold because the lock is kept
    // until the page is made.
    std::vector<const TopicEntry*> chosen;
    for (const auto& entry : topics_) {
        if (entry.deleted) continue;
        const json& t = entry.topic;
        // Type 1 lists one author's topics and ignores the circle asked for. Otherwise the circle
        // filter applies if one was given, and without one topics of every circle pass.
        if (query.type == 1) {
            if (numberOf(t, "userid") != query.authorId) continue;
        } else if (query.hasCommunity) {
            if (numberOf(t, "communityid") != query.communityid) continue;
            // The general circle is one circle whatever section is asked for.
            if (query.communityid != 1 && query.sectionid && numberOf(t, "communitysectionid") != *query.sectionid)
                continue;
        }
        if (query.isgood == 1 && numberOf(t, "isgood") != 1) continue;
        chosen.push_back(&entry);
    }
    // Any isgood value but 0 puts pinned topics first; with 0 they are sorted in among the others.
    const bool pinnedFirst = query.isgood != 0;
    // Other sort values give every topic the same key, which leaves the order to the creation
    // time.
    auto key = [&query](const TopicEntry* e) {
        switch (query.sort) {
            case 3: return numberOf(e->topic, "replycount");
            case 4: return numberOf(e->topic, "praisenum");
            default: return 0LL;
        }
    };
    // Pinned topics first where asked for, then the higher count, the later time and the higher
    // id. Sorted by replies, a pinned topic with 1 reply precedes unpinned ones with 9 and 4. Ids
    // are unique, so no two topics tie and the pages of an unchanged list do not overlap.
    std::stable_sort(chosen.begin(), chosen.end(), [&](const TopicEntry* a, const TopicEntry* b) {
        if (pinnedFirst) {
            const bool pa = numberOf(a->topic, "toptype") == 2, pb = numberOf(b->topic, "toptype") == 2;
            if (pa != pb) return pa;
        }
        if (key(a) != key(b)) return key(a) > key(b);
        const json &ta = field(a->topic, "createtime"), &tb = field(b->topic, "createtime");
        if (ta != tb) return ta > tb;
        return numberOf(a->topic, "id") > numberOf(b->topic, "id");
    });
    // Only the asked page's topics are copied out.
    return page(chosen, query.pageno, query.pagesize,
                [&](const TopicEntry* entry) { return topicForViewer(*entry, query.viewer); });
}

json CatalogueState::addTopic(json topic) {
    std::lock_guard lock(mutex_);
    // The index is an ordered map, so its last key is the highest topic id, seeded or posted. Id,
    // time and counts are set here and override whatever the caller put in the topic.
    topic["id"] = freshId(kTopicIds, topicIndex_.empty() ? 0 : topicIndex_.rbegin()->first, topicIndex_);
    topic["createtime"] = nowText();
    topic["replycount"] = 0;
    topic["praisenum"] = 0;
    commit(json{{"op", "topic"}, {"topic", topic}});
    return topic;
}

std::optional<json> CatalogueState::topic(long long id, long long viewer) const {
    std::lock_guard lock(mutex_);
    const TopicEntry* entry = findTopic(id);
    if (!entry || entry->deleted) return std::nullopt;
    return topicForViewer(*entry, viewer);
}

std::optional<json> CatalogueState::replies(long long topicId, int pageno, int pagesize) const {
    std::lock_guard lock(mutex_);
    const TopicEntry* entry = findTopic(topicId);
    if (!entry || entry->deleted) return std::nullopt;
    // Newest first, as the real server pages them: replies are kept in rising floor order, so the
    // highest floor leads page 1.
    std::vector<const json*> kept;
    // Deleted replies are dropped before the page is cut, so they leave no gaps: with floors 1 to
    // 25, floor 20 deleted and a size of 10, page 1 runs from 25 to 15 without 20.
    for (auto it = entry->replies.rbegin(); it != entry->replies.rend(); ++it)
        if (!entry->deletedReplies.count(numberOf(*it, "id"))) kept.push_back(&*it);
    return page(kept, pageno, pagesize, [](const json* reply) { return *reply; });
}

std::optional<json> CatalogueState::praisers(long long topicId, int pageno, int pagesize) const {
    std::lock_guard lock(mutex_);
    const TopicEntry* entry = findTopic(topicId);
    if (!entry || entry->deleted) return std::nullopt;
    // The latest praise first.
    std::vector<long long> latestFirst(entry->praisers.rbegin(), entry->praisers.rend());
    // A praiser the catalogue does not know, such as someone who merely signed in, is listed with
    // a name made from the id and no picture.
    return page(latestFirst, pageno, pagesize, [this](long long id) {
        const SampleUser* user = catalogue_->user(id);
        return json{{"id", id},
                    {"profileimageurl", user ? user->avatarPath : ""},
                    {"screenname", user ? user->screenname : "用户" + std::to_string(id)}};
    });
}

std::optional<json> CatalogueState::praise(long long topicId, long long userid, bool add) {
    std::lock_guard lock(mutex_);
    TopicEntry* entry = findTopic(topicId);
    if (!entry || entry->deleted) return std::nullopt;
    const bool praised = std::find(entry->praisers.begin(), entry->praisers.end(), userid) != entry->praisers.end();
    // A praise that is already as asked for writes nothing, so repeated taps do not lengthen the
    // journal, and the answer is the same either way. The entry is still valid after the commit,
    // because a praise adds no topic.
    if (praised != add) commit(json{{"op", "praise"}, {"topic", topicId}, {"user", userid}, {"add", add}});
    return json{{"discussid", topicId}, {"praisenum", entry->praisers.size()}, {"ispraised", add ? 1 : 0}};
}

std::optional<long long> CatalogueState::countDownload(long long topicId) {
    std::lock_guard lock(mutex_);
    TopicEntry* entry = findTopic(topicId);
    if (!entry || entry->deleted) return std::nullopt;
    commit(json{{"op", "download"}, {"topic", topicId}});
    // Read after the commit, so this download is included: a count of 4 is answered as 5.
    return numberOf(entry->topic, "downloadnum");
}

// `toTopic` says whether targetId is a topic's id or a reply's. An unknown target or a deleted
// topic gives null, and nothing is written.
std::optional<json> CatalogueState::addReply(long long userid, long long targetId, bool toTopic,
                                             const std::string& content, long long replyUserId) {
    std::lock_guard lock(mutex_);
    const SampleUser* author = catalogue_->user(userid);
    const std::string screenname = author ? author->screenname : "用户" + std::to_string(userid);
    if (!toTopic) {
        // A reply to a reply joins that reply's nested list.
        auto owner = replyTopic_.find(targetId);
        if (owner == replyTopic_.end()) return std::nullopt;
        TopicEntry* entry = findTopic(owner->second);
        if (!entry || entry->deleted) return std::nullopt;
        // The reply is looked for before the commit, because applyReply would pass over a missing
        // target without a word and the caller would be told it was added.
        for (auto& reply : entry->replies) {
            if (numberOf(reply, "id") != targetId) continue;
            json nested{{"screenname", screenname}, {"content", content}, {"createtime", nowText()},
                        {"userid", userid}, {"replyuserid", replyUserId}};
            commit(json{{"op", "nested"}, {"target", targetId}, {"reply", nested}});
            return nested;
        }
        return std::nullopt;
    }
    TopicEntry* entry = findTopic(targetId);
    if (!entry || entry->deleted) return std::nullopt;
    // One above the highest floor, not the number of replies: floors 1, 2 and 5 lead to 6. Deleted
    // replies are still in the list, so their floors are not given out again.
    long long floor = 0;
    for (const auto& reply : entry->replies) floor = std::max(floor, numberOf(reply, "position"));
    // nextReplyId_ is the next free id, while freshId expects the last one given, hence the minus
    // one.
    const long long id = freshId(kReplyIds, nextReplyId_ - 1, replyTopic_);
    json reply{{"id", id},
               {"profileimageurl", author ? author->avatarPath : ""},
               {"screenname", screenname},
               {"content", content},
               {"createtime", nowText()},
               {"position", floor + 1},
               {"userlevel", author ? author->userlevel : 0},
               {"userid", userid},
               {"toptype", 0},
               {"replyuserid", replyUserId},
               {"praisenum", 0},
               {"replyList", json::array()}};
    commit(json{{"op", "reply"}, {"topic", targetId}, {"reply", reply}});
    return reply;
}

// A new token replaces the user's earlier one. Tokens are not journalled, so a restarted server
// knows none until users sign in again.
void CatalogueState::registerLogin(long long userid, const std::string& loginToken) {
    std::lock_guard lock(mutex_);
    loginTokens_[userid] = loginToken;
}

// An empty token is refused even if an empty one was registered.
bool CatalogueState::isLoginValid(long long userid, const std::string& loginToken) const {
    std::lock_guard lock(mutex_);
    auto it = loginTokens_.find(userid);
    return !loginToken.empty() && it != loginTokens_.end() && it->second == loginToken;
}

// Known are the catalogue's users and those with a login registered in this state. The catalogue
// is read-only, so the lock is needed for the tokens alone.
bool CatalogueState::isKnownUser(long long userid) const {
    if (catalogue_->user(userid)) return true;
    std::lock_guard lock(mutex_);
    return loginTokens_.contains(userid);
}

// `functiontype` is compared with manage's operatetype. A right for community 0 covers everything,
// and one for section 0 covers its whole community: a right for community 3, section 0 reaches a
// topic in section 12 of it, while a right for community 3, section 5 does not.
bool CatalogueState::hasRightOver(long long userid, int functiontype, const json& topic) const {
    const long long community = numberOf(topic, "communityid");
    const long long section = numberOf(topic, "communitysectionid");
    for (const auto& right : catalogue_->rightsOf(userid)) {
        if (numberOf(right, "functiontype") != functiontype) continue;
        const long long rightCommunity = numberOf(right, "communityid");
        const long long rightSection = numberOf(right, "communitysectionid");
        if (rightCommunity == 0) return true;
        if (rightCommunity == community && (rightSection == 0 || rightSection == section)) return true;
    }
    return false;
}

CatalogueState::ManageOutcome CatalogueState::manage(long long userid, long long targetId, int idtype,
                                                     int operatetype, bool value, json& result) {
    // Has to be refused here, since applyManage treats any idtype but 1 as a reply and ignores an
    // unknown operatetype.
    if (operatetype < 1 || operatetype > 3 || (idtype != 1 && idtype != 2)) return ManageOutcome::BadRequest;
    std::lock_guard lock(mutex_);
    const json change{{"op", "manage"}, {"target", targetId}, {"idtype", idtype}, {"operatetype", operatetype},
                      {"value", value}};
    if (idtype == 1) {
        TopicEntry* entry = findTopic(targetId);
        if (!entry) return ManageOutcome::UnknownTarget;
        // A missing target is reported before rights are looked at, so UnknownTarget does not
        // depend on who asks.
        if (!hasRightOver(userid, operatetype, entry->topic)) return ManageOutcome::NotAllowed;
        commit(change);
        // Filled after the commit, so it shows the new state; `result` is left alone on every
        // other outcome.
        result = json{{"id", targetId},
                      {"isgood", entry->topic["isgood"]},
                      {"toptype", entry->topic["toptype"]},
                      {"deleted", entry->deleted ? 1 : 0}};
        return ManageOutcome::Done;
    }
    auto owner = replyTopic_.find(targetId);
    if (owner == replyTopic_.end()) return ManageOutcome::UnknownTarget;
    TopicEntry* entry = findTopic(owner->second);
    if (!entry) return ManageOutcome::UnknownTarget;
    for (auto& reply : entry->replies) {
        if (numberOf(reply, "id") != targetId) continue;
        // A reply has no circle of its own; the right is judged by the topic it belongs to.
        if (!hasRightOver(userid, operatetype, entry->topic)) return ManageOutcome::NotAllowed;
        commit(change);
        result = json{{"id", targetId}, {"toptype", reply["toptype"]},
                      {"deleted", entry->deletedReplies.count(targetId) ? 1 : 0}};
        return ManageOutcome::Done;
    }
    return ManageOutcome::UnknownTarget;
}

json CatalogueState::bulletComments(const std::string& pageid, int pageno, int pagesize) const {
    // Fetched before the lock is taken, as seeded comments do not change.
    const auto seeded = catalogue_->seedBulletComments(pageid);
    std::lock_guard lock(mutex_);
    auto it = postedBullets_.find(pageid);
    const std::size_t posted = it == postedBullets_.end() ? 0 : it->second.size();
    json out = json::array();
    const auto [first, end] = pageRange(seeded.size() + posted, pageno, pagesize);
    // Seeded and posted comments are paged as one list, seeded first. With 30 seeded and 5 posted,
    // page 2 of size 20 covers 20 to 34, and index 32 is posted comment 2. `it` is used only for
    // indexes past the seeded ones, which exist only if the page id was found.
    for (std::size_t i = first; i < end; ++i)
        out.push_back(i < seeded.size() ? json(seeded[i]) : it->second[i - seeded.size()]);
    return out;
}

json CatalogueState::addBulletComment(const std::string& pageid, json comment) {
    std::lock_guard lock(mutex_);
    // Id and time are set here, whatever the given comment says, and the returned comment carries
    // both.
    comment["id"] = freshId(kBulletIds, nextBulletId_ - 1, bulletIds_);
    comment["createtime"] = nowText();
    commit(json{{"op", "bullet"}, {"page", pageid}, {"comment", comment}});
    return comment;
}

int CatalogueState::syncCollection(const std::string& userid, const json& syncinfos) {
    if (!syncinfos.is_array()) return 0;
    std::lock_guard lock(mutex_);
    // Follows the shelf through the batch without changing it, so that the bound is tested against
    // what the shelf will be. On a full shelf, removing one comic and then adding another works;
    // in the opposite order the addition is dropped.
    std::set<long long> shelved;
    if (auto it = collections_.find(userid); it != collections_.end())
        for (const auto& [id, info] : it->second) shelved.insert(id);
    json kept = json::array();
    for (const auto& info : syncinfos) {
        if (!info.is_object()) continue;
        const long long bigbookid = numberOf(info, "bigbookid");
        // Only comics of the catalogue are shelved, each with the fields the shelf lists.
        if (bigbookid <= 0 || !catalogue_->comic(bigbookid)) continue;
        const bool remove = numberOf(info, "type") == 1;
        // The bound stops new comics only: on a full shelf, removals and new reading places for
        // comics already there still pass.
        if (!remove && !shelved.contains(bigbookid) && shelved.size() >= kMaxShelfComics) continue;
        json entry = json::object();
        // Copies the listed fields and leaves out anything else the client sent, with long texts
        // cut, so that a client cannot fill the journal with data of its own.
        for (const char* key : {"bigbookid", "type", "bookid", "partid", "pageindex", "partname", "lastreadtime"})
            if (auto field = info.find(key); field != info.end()) entry[key] = shortened(*field, kLongestShelfText);
        if (remove) shelved.erase(bigbookid);
        else shelved.insert(bigbookid);
        kept.push_back(std::move(entry));
    }
    // The batch is one change, so it is kept as a whole or not at all, and a batch without a
    // usable entry writes nothing.
    if (!kept.empty()) commit(json{{"op", "shelf"}, {"user", userid}, {"infos", kept}});
    return static_cast<int>(kept.size());
}

json CatalogueState::collectionOf(const std::string& userid) const {
    std::lock_guard lock(mutex_);
    json list = json::array();
    auto it = collections_.find(userid);
    if (it == collections_.end()) return list;
    for (const auto& [id, info] : it->second) list.push_back(info);
    return list;
}

bool CatalogueState::recordAdClick(const std::string& positionId) {
    if (positionId.size() > kLongestPositionId) return false;
    std::lock_guard lock(mutex_);
    // The bound is on the number of positions, not clicks: once it is reached, known positions go
    // on counting and new ones are refused.
    if (!adClicks_.contains(positionId) && adClicks_.size() >= kMaxAdPositions) return false;
    commit(json{{"op", "adclick"}, {"position", positionId}});
    return true;
}

int CatalogueState::adClickCount(const std::string& positionId) const {
    std::lock_guard lock(mutex_);
    auto it = adClicks_.find(positionId);
    return it == adClicks_.end() ? 0 : it->second;
}

// False means an unknown section. Joining twice or leaving a circle one is not in counts as
// success and writes nothing.
bool CatalogueState::setCircleMembership(const std::string& userid, long long sectionid, bool member) {
    if (!circleSections_.contains(sectionid)) return false;
    std::lock_guard lock(mutex_);
    auto it = circles_.find(userid);
    const bool isMember = it != circles_.end() && it->second.contains(sectionid);
    if (isMember != member) commit(json{{"op", "circle"}, {"user", userid}, {"section", sectionid}, {"member", member}});
    return true;
}

std::set<long long> CatalogueState::circlesOf(const std::string& userid) const {
    std::lock_guard lock(mutex_);
    auto it = circles_.find(userid);
    return it == circles_.end() ? std::set<long long>{} : it->second;
}

long long CatalogueState::addFeedback(json entry) {
    std::lock_guard lock(mutex_);
    const long long id = freshId(kFeedbackIds, nextFeedbackId_ - 1, feedbackIds_);
    // The id is held in a variable of its own because the entry is moved into the change on the
    // next line.
    entry["id"] = id;
    commit(json{{"op", "feedback"}, {"entry", std::move(entry)}});
    return id;
}

std::vector<json> CatalogueState::feedback() const {
    std::lock_guard lock(mutex_);
    // A copy, oldest entry first, which the caller can use after the lock is released.
    return feedback_;
}

}  // namespace apiserver
