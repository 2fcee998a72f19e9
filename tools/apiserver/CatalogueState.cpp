#include "tools/apiserver/CatalogueState.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "tools/apiserver/PersonPageSeed.h"

namespace apiserver {
namespace {

using nlohmann::json;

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

std::string nowText() {
    const auto now = std::chrono::system_clock::now();
    return SampleCatalogue::timeText(std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count());
}

// The 1-based page's range [first, end) of `count` items; empty for a page out of range.
std::pair<std::size_t, std::size_t> pageRange(std::size_t count, int pageno, int pagesize) {
    if (pageno < 1 || pagesize < 1) return {0, 0};
    const std::size_t first = static_cast<std::size_t>(pageno - 1) * static_cast<std::size_t>(pagesize);
    if (first >= count) return {0, 0};
    return {first, std::min(count, first + static_cast<std::size_t>(pagesize))};
}

// The slice of `items` for a 1-based page, each item made by `make` (only the page's are made).
template <typename Items, typename Make>
json page(const Items& items, int pageno, int pagesize, Make make) {
    json out = json::array();
    const auto [first, end] = pageRange(items.size(), pageno, pagesize);
    for (std::size_t i = first; i < end; ++i) out.push_back(make(items[i]));
    return out;
}

// A text field cut to `limit` bytes at a character boundary; other values as they are.
json shortened(const json& value, std::size_t limit) {
    if (!value.is_string() || value.get_ref<const std::string&>().size() <= limit) return value;
    std::string text = value.get<std::string>();
    std::size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text.resize(cut);
    return text;
}

}  // namespace

CatalogueState::CatalogueState(std::shared_ptr<const SampleCatalogue> catalogue, std::filesystem::path journalFile,
                               std::size_t compactionFloor)
    : catalogue_(std::move(catalogue)), journal_(std::move(journalFile), true, compactionFloor) {
    nextReplyId_ = SampleCatalogue::kFirstReplyId;
    for (auto& seed : catalogue_->seedTopics()) {
        TopicEntry entry;
        const long long id = numberOf(seed.topic, "id");
        for (const auto& reply : seed.replies) {
            const long long replyId = numberOf(reply, "id");
            replyTopic_[replyId] = id;
            nextReplyId_ = std::max(nextReplyId_, replyId + 1);
        }
        entry.topic = std::move(seed.topic);
        entry.replies = std::move(seed.replies);
        entry.praisers = std::move(seed.praisers);
        topicIndex_[id] = topics_.size();
        topics_.push_back(std::move(entry));
    }
    // The users' home pages: the seeded author's topics after every other topic, and two shelves.
    long long nextTopic = SampleCatalogue::kFirstTopicId;
    for (const auto& entry : topics_) nextTopic = std::max(nextTopic, numberOf(entry.topic, "id") + 1);
    for (auto& topic : PersonPageSeed::authorTopics(*catalogue_, nextTopic)) {
        TopicEntry entry;
        const long long id = numberOf(topic, "id");
        entry.topic = std::move(topic);
        topicIndex_[id] = topics_.size();
        topics_.push_back(std::move(entry));
    }
    collections_[std::to_string(PersonPageSeed::kShelfUserId)] = PersonPageSeed::shelf(*catalogue_);
    // The seeded author keeps the same shelf, so that the author's page shows both of its lists.
    collections_[std::to_string(PersonPageSeed::kAuthorId)] = PersonPageSeed::shelf(*catalogue_);
    for (const auto& circle : catalogue_->circles()) circleSections_.insert(circle.sectionid);
    // What users changed since the catalogue was made, over the seeds.
    std::lock_guard lock(mutex_);
    journal_.replay([this](const json& change) { apply(change); });
    journal_.compactIfGrown([this] { return keptNow(); });
}

void CatalogueState::commit(const json& change) {
    if (!journal_.append(change)) throw std::runtime_error("cannot keep the change");
    apply(change);
    journal_.compactIfGrown([this] { return keptNow(); });
}

std::vector<json> CatalogueState::keptNow() const {
    std::vector<json> kept;
    for (const auto& entry : topics_) {
        if (!entry.changed) continue;
        kept.push_back(json{{"op", "topicState"},
                            {"topic", entry.topic},
                            {"replies", entry.replies},
                            {"deletedReplies", entry.deletedReplies},
                            {"praisers", entry.praisers},
                            {"deleted", entry.deleted}});
    }
    for (const auto& [pageid, comments] : postedBullets_)
        for (const auto& comment : comments) kept.push_back(json{{"op", "bullet"}, {"page", pageid}, {"comment", comment}});
    for (const auto& user : changedShelves_) {
        json infos = json::array();
        if (auto shelf = collections_.find(user); shelf != collections_.end())
            for (const auto& [id, info] : shelf->second) infos.push_back(info);
        kept.push_back(json{{"op", "shelfState"}, {"user", user}, {"infos", std::move(infos)}});
    }
    for (const auto& [position, count] : adClicks_)
        kept.push_back(json{{"op", "adcount"}, {"position", position}, {"count", count}});
    for (const auto& entry : feedback_) kept.push_back(json{{"op", "feedback"}, {"entry", entry}});
    for (const auto& [user, sections] : circles_)
        for (long long section : sections)
            kept.push_back(json{{"op", "circle"}, {"user", user}, {"section", section}, {"member", true}});
    return kept;
}

void CatalogueState::apply(const json& change) {
    const std::string op = change.value("op", "");
    if (op == "topic") {
        TopicEntry entry;
        entry.topic = change.value("topic", json::object());
        entry.changed = true;
        const long long id = numberOf(entry.topic, "id");
        topicIndex_[id] = topics_.size();
        topics_.push_back(std::move(entry));
    } else if (op == "topicState") {
        applyTopicState(change);
    } else if (op == "praise") {
        TopicEntry* entry = findTopic(numberOf(change, "topic"));
        if (!entry) return;
        entry->changed = true;
        auto& praisers = entry->praisers;
        const long long userid = numberOf(change, "user");
        auto found = std::find(praisers.begin(), praisers.end(), userid);
        const bool add = change.value("add", false);
        if (add && found == praisers.end()) praisers.push_back(userid);
        if (!add && found != praisers.end()) praisers.erase(found);
        entry->topic["praisenum"] = static_cast<long long>(praisers.size());
    } else if (op == "download") {
        if (TopicEntry* entry = findTopic(numberOf(change, "topic"))) {
            entry->topic["downloadnum"] = numberOf(entry->topic, "downloadnum") + 1;
            entry->changed = true;
        }
    } else if (op == "reply" || op == "nested") {
        applyReply(change);
    } else if (op == "manage") {
        applyManage(change);
    } else if (op == "bullet") {
        const json comment = change.value("comment", json::object());
        nextBulletId_ = std::max(nextBulletId_, numberOf(comment, "id") + 1);
        postedBullets_[change.value("page", "")].push_back(comment);
    } else if (op == "shelf") {
        changedShelves_.insert(change.value("user", ""));
        auto& shelf = collections_[change.value("user", "")];
        for (const auto& info : change.value("infos", json::array())) {
            const long long bigbookid = numberOf(info, "bigbookid");
            if (numberOf(info, "type") == 1) shelf.erase(bigbookid);
            else shelf[bigbookid] = info;
        }
    } else if (op == "shelfState") {
        const std::string user = change.value("user", "");
        changedShelves_.insert(user);
        auto& shelf = collections_[user];
        shelf.clear();
        for (const auto& info : change.value("infos", json::array())) shelf[numberOf(info, "bigbookid")] = info;
    } else if (op == "adclick") {
        ++adClicks_[change.value("position", "")];
    } else if (op == "adcount") {
        adClicks_[change.value("position", "")] = static_cast<int>(numberOf(change, "count"));
    } else if (op == "circle") {
        const std::string user = change.value("user", "");
        if (change.value("member", false)) {
            circles_[user].insert(numberOf(change, "section"));
        } else if (auto it = circles_.find(user); it != circles_.end()) {
            it->second.erase(numberOf(change, "section"));
            if (it->second.empty()) circles_.erase(it);
        }
    } else if (op == "feedback") {
        json entry = change.value("entry", json::object());
        nextFeedbackId_ = std::max(nextFeedbackId_, numberOf(entry, "id") + 1);
        feedback_.push_back(std::move(entry));
        if (feedback_.size() > kMaxFeedback) feedback_.erase(feedback_.begin());
    }
}

void CatalogueState::applyReply(const json& change) {
    const json reply = change.value("reply", json::object());
    if (change.value("op", "") == "nested") {
        const long long targetId = numberOf(change, "target");
        auto owner = replyTopic_.find(targetId);
        TopicEntry* entry = owner == replyTopic_.end() ? nullptr : findTopic(owner->second);
        if (!entry) return;
        entry->changed = true;
        for (auto& kept : entry->replies) {
            if (numberOf(kept, "id") == targetId) kept["replyList"].push_back(reply);
        }
        return;
    }
    const long long topicId = numberOf(change, "topic");
    TopicEntry* entry = findTopic(topicId);
    if (!entry) return;
    const long long id = numberOf(reply, "id");
    entry->changed = true;
    entry->replies.push_back(reply);
    replyTopic_[id] = topicId;
    nextReplyId_ = std::max(nextReplyId_, id + 1);
    entry->topic["replycount"] = numberOf(entry->topic, "replycount") + 1;
}

void CatalogueState::applyManage(const json& change) {
    const long long targetId = numberOf(change, "target");
    const long long operatetype = numberOf(change, "operatetype");
    const bool value = change.value("value", false);
    if (numberOf(change, "idtype") == 1) {
        TopicEntry* entry = findTopic(targetId);
        if (!entry) return;
        entry->changed = true;
        if (operatetype == 1) entry->topic["isgood"] = value ? 1 : 0;
        if (operatetype == 2) {
            entry->topic["toptype"] = value ? 2 : 0;
            entry->topic["istop"] = value ? 1 : 0;
        }
        if (operatetype == 3) entry->deleted = value;
        return;
    }
    auto owner = replyTopic_.find(targetId);
    TopicEntry* entry = owner == replyTopic_.end() ? nullptr : findTopic(owner->second);
    if (!entry) return;
    entry->changed = true;
    for (auto& reply : entry->replies) {
        if (numberOf(reply, "id") != targetId) continue;
        if (operatetype == 1 || operatetype == 2) reply["toptype"] = value ? 2 : 0;
        if (operatetype == 3) {
            if (value) entry->deletedReplies.insert(targetId);
            else entry->deletedReplies.erase(targetId);
        }
    }
}

void CatalogueState::applyTopicState(const json& change) {
    TopicEntry entry;
    entry.topic = change.value("topic", json::object());
    entry.replies = change.value("replies", json::array()).get<std::vector<json>>();
    entry.deletedReplies = change.value("deletedReplies", json::array()).get<std::set<long long>>();
    entry.praisers = change.value("praisers", json::array()).get<std::vector<long long>>();
    entry.deleted = change.value("deleted", false);
    entry.changed = true;
    const long long id = numberOf(entry.topic, "id");
    for (const auto& reply : entry.replies) {
        const long long replyId = numberOf(reply, "id");
        replyTopic_[replyId] = id;
        nextReplyId_ = std::max(nextReplyId_, replyId + 1);
    }
    if (TopicEntry* kept = findTopic(id)) {
        *kept = std::move(entry);
        return;
    }
    topicIndex_[id] = topics_.size();
    topics_.push_back(std::move(entry));
}

CatalogueState::TopicEntry* CatalogueState::findTopic(long long id) {
    auto it = topicIndex_.find(id);
    return it == topicIndex_.end() ? nullptr : &topics_[it->second];
}

const CatalogueState::TopicEntry* CatalogueState::findTopic(long long id) const {
    auto it = topicIndex_.find(id);
    return it == topicIndex_.end() ? nullptr : &topics_[it->second];
}

json CatalogueState::topicForViewer(const TopicEntry& entry, long long viewer) const {
    json topic = entry.topic;
    const bool praised = viewer != 0 && std::find(entry.praisers.begin(), entry.praisers.end(), viewer) != entry.praisers.end();
    topic["ispraised"] = praised ? 1 : 0;
    return topic;
}

json CatalogueState::topicList(const TopicQuery& query) const {
    std::lock_guard lock(mutex_);
    std::vector<const TopicEntry*> chosen;
    for (const auto& entry : topics_) {
        if (entry.deleted) continue;
        const json& t = entry.topic;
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
    const bool pinnedFirst = query.isgood != 0;
    auto key = [&query](const TopicEntry* e) {
        switch (query.sort) {
            case 3: return numberOf(e->topic, "replycount");
            case 4: return numberOf(e->topic, "praisenum");
            default: return 0LL;
        }
    };
    std::stable_sort(chosen.begin(), chosen.end(), [&](const TopicEntry* a, const TopicEntry* b) {
        if (pinnedFirst) {
            const bool pa = numberOf(a->topic, "toptype") == 2, pb = numberOf(b->topic, "toptype") == 2;
            if (pa != pb) return pa;
        }
        if (key(a) != key(b)) return key(a) > key(b);
        const std::string ta = a->topic.value("createtime", ""), tb = b->topic.value("createtime", "");
        if (ta != tb) return ta > tb;
        return numberOf(a->topic, "id") > numberOf(b->topic, "id");
    });
    // Only the asked page's topics are copied out.
    return page(chosen, query.pageno, query.pagesize,
                [&](const TopicEntry* entry) { return topicForViewer(*entry, query.viewer); });
}

json CatalogueState::addTopic(json topic) {
    std::lock_guard lock(mutex_);
    long long id = SampleCatalogue::kFirstTopicId;
    for (const auto& entry : topics_) id = std::max(id, numberOf(entry.topic, "id") + 1);
    topic["id"] = id;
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
    if (praised != add) commit(json{{"op", "praise"}, {"topic", topicId}, {"user", userid}, {"add", add}});
    return json{{"discussid", topicId}, {"praisenum", entry->praisers.size()}, {"ispraised", add ? 1 : 0}};
}

std::optional<long long> CatalogueState::countDownload(long long topicId) {
    std::lock_guard lock(mutex_);
    TopicEntry* entry = findTopic(topicId);
    if (!entry || entry->deleted) return std::nullopt;
    commit(json{{"op", "download"}, {"topic", topicId}});
    return numberOf(entry->topic, "downloadnum");
}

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
    long long floor = 0;
    for (const auto& reply : entry->replies) floor = std::max(floor, numberOf(reply, "position"));
    const long long id = nextReplyId_;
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

void CatalogueState::registerLogin(long long userid, const std::string& loginToken) {
    std::lock_guard lock(mutex_);
    loginTokens_[userid] = loginToken;
}

bool CatalogueState::isLoginValid(long long userid, const std::string& loginToken) const {
    std::lock_guard lock(mutex_);
    auto it = loginTokens_.find(userid);
    return !loginToken.empty() && it != loginTokens_.end() && it->second == loginToken;
}

bool CatalogueState::isKnownUser(long long userid) const {
    if (catalogue_->user(userid)) return true;
    std::lock_guard lock(mutex_);
    return loginTokens_.contains(userid);
}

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
    if (operatetype < 1 || operatetype > 3 || (idtype != 1 && idtype != 2)) return ManageOutcome::BadRequest;
    std::lock_guard lock(mutex_);
    const json change{{"op", "manage"}, {"target", targetId}, {"idtype", idtype}, {"operatetype", operatetype},
                      {"value", value}};
    if (idtype == 1) {
        TopicEntry* entry = findTopic(targetId);
        if (!entry) return ManageOutcome::UnknownTarget;
        if (!hasRightOver(userid, operatetype, entry->topic)) return ManageOutcome::NotAllowed;
        commit(change);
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
        if (!hasRightOver(userid, operatetype, entry->topic)) return ManageOutcome::NotAllowed;
        commit(change);
        result = json{{"id", targetId}, {"toptype", reply["toptype"]},
                      {"deleted", entry->deletedReplies.count(targetId) ? 1 : 0}};
        return ManageOutcome::Done;
    }
    return ManageOutcome::UnknownTarget;
}

json CatalogueState::bulletComments(const std::string& pageid, int pageno, int pagesize) const {
    const auto seeded = catalogue_->seedBulletComments(pageid);
    std::lock_guard lock(mutex_);
    auto it = postedBullets_.find(pageid);
    const std::size_t posted = it == postedBullets_.end() ? 0 : it->second.size();
    json out = json::array();
    const auto [first, end] = pageRange(seeded.size() + posted, pageno, pagesize);
    for (std::size_t i = first; i < end; ++i)
        out.push_back(i < seeded.size() ? json(seeded[i]) : it->second[i - seeded.size()]);
    return out;
}

json CatalogueState::addBulletComment(const std::string& pageid, json comment) {
    std::lock_guard lock(mutex_);
    comment["id"] = nextBulletId_;
    comment["createtime"] = nowText();
    commit(json{{"op", "bullet"}, {"page", pageid}, {"comment", comment}});
    return comment;
}

int CatalogueState::syncCollection(const std::string& userid, const json& syncinfos) {
    if (!syncinfos.is_array()) return 0;
    std::lock_guard lock(mutex_);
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
        if (!remove && !shelved.contains(bigbookid) && shelved.size() >= kMaxShelfComics) continue;
        json entry = json::object();
        for (const char* key : {"bigbookid", "type", "bookid", "partid", "pageindex", "partname", "lastreadtime"})
            if (auto field = info.find(key); field != info.end()) entry[key] = shortened(*field, kLongestShelfText);
        if (remove) shelved.erase(bigbookid);
        else shelved.insert(bigbookid);
        kept.push_back(std::move(entry));
    }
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
    if (!adClicks_.contains(positionId) && adClicks_.size() >= kMaxAdPositions) return false;
    commit(json{{"op", "adclick"}, {"position", positionId}});
    return true;
}

int CatalogueState::adClickCount(const std::string& positionId) const {
    std::lock_guard lock(mutex_);
    auto it = adClicks_.find(positionId);
    return it == adClicks_.end() ? 0 : it->second;
}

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
    const long long id = nextFeedbackId_;
    entry["id"] = id;
    commit(json{{"op", "feedback"}, {"entry", std::move(entry)}});
    return id;
}

std::vector<json> CatalogueState::feedback() const {
    std::lock_guard lock(mutex_);
    return feedback_;
}

}  // namespace apiserver
