#include "tools/apiserver/CatalogueState.h"

#include <algorithm>
#include <chrono>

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

// The slice of `items` for a 1-based page.
json page(const std::vector<json>& items, int pageno, int pagesize) {
    json out = json::array();
    if (pageno < 1 || pagesize < 1) return out;
    const std::size_t first = static_cast<std::size_t>(pageno - 1) * static_cast<std::size_t>(pagesize);
    for (std::size_t i = first; i < items.size() && i < first + static_cast<std::size_t>(pagesize); ++i)
        out.push_back(items[i]);
    return out;
}

}  // namespace

CatalogueState::CatalogueState(std::shared_ptr<const SampleCatalogue> catalogue) : catalogue_(std::move(catalogue)) {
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
    std::vector<json> topics;
    topics.reserve(chosen.size());
    for (const auto* entry : chosen) topics.push_back(topicForViewer(*entry, query.viewer));
    return page(topics, query.pageno, query.pagesize);
}

json CatalogueState::addTopic(json topic) {
    std::lock_guard lock(mutex_);
    long long id = SampleCatalogue::kFirstTopicId;
    for (const auto& entry : topics_) id = std::max(id, numberOf(entry.topic, "id") + 1);
    topic["id"] = id;
    topic["createtime"] = nowText();
    topic["replycount"] = 0;
    topic["praisenum"] = 0;
    TopicEntry entry;
    entry.topic = topic;
    topicIndex_[id] = topics_.size();
    topics_.push_back(std::move(entry));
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
    std::vector<json> kept;
    for (auto it = entry->replies.rbegin(); it != entry->replies.rend(); ++it)
        if (!entry->deletedReplies.count(numberOf(*it, "id"))) kept.push_back(*it);
    return page(kept, pageno, pagesize);
}

std::optional<json> CatalogueState::praisers(long long topicId, int pageno, int pagesize) const {
    std::lock_guard lock(mutex_);
    const TopicEntry* entry = findTopic(topicId);
    if (!entry || entry->deleted) return std::nullopt;
    std::vector<json> users;
    // The latest praise first.
    for (auto it = entry->praisers.rbegin(); it != entry->praisers.rend(); ++it) {
        const SampleUser* user = catalogue_->user(*it);
        users.push_back(json{{"id", *it},
                             {"profileimageurl", user ? user->avatarPath : ""},
                             {"screenname", user ? user->screenname : "用户" + std::to_string(*it)}});
    }
    return page(users, pageno, pagesize);
}

std::optional<json> CatalogueState::praise(long long topicId, long long userid, bool add) {
    std::lock_guard lock(mutex_);
    TopicEntry* entry = findTopic(topicId);
    if (!entry || entry->deleted) return std::nullopt;
    auto& praisers = entry->praisers;
    auto found = std::find(praisers.begin(), praisers.end(), userid);
    if (add && found == praisers.end()) praisers.push_back(userid);
    if (!add && found != praisers.end()) praisers.erase(found);
    entry->topic["praisenum"] = static_cast<long long>(praisers.size());
    return json{{"discussid", topicId}, {"praisenum", praisers.size()}, {"ispraised", add ? 1 : 0}};
}

std::optional<long long> CatalogueState::countDownload(long long topicId) {
    std::lock_guard lock(mutex_);
    TopicEntry* entry = findTopic(topicId);
    if (!entry || entry->deleted) return std::nullopt;
    const long long count = numberOf(entry->topic, "downloadnum") + 1;
    entry->topic["downloadnum"] = count;
    return count;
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
            reply["replyList"].push_back(nested);
            return nested;
        }
        return std::nullopt;
    }
    TopicEntry* entry = findTopic(targetId);
    if (!entry || entry->deleted) return std::nullopt;
    long long floor = 0;
    for (const auto& reply : entry->replies) floor = std::max(floor, numberOf(reply, "position"));
    const long long id = nextReplyId_++;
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
    entry->replies.push_back(reply);
    replyTopic_[id] = targetId;
    entry->topic["replycount"] = numberOf(entry->topic, "replycount") + 1;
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
    if (idtype == 1) {
        TopicEntry* entry = findTopic(targetId);
        if (!entry) return ManageOutcome::UnknownTarget;
        if (!hasRightOver(userid, operatetype, entry->topic)) return ManageOutcome::NotAllowed;
        if (operatetype == 1) entry->topic["isgood"] = value ? 1 : 0;
        if (operatetype == 2) {
            entry->topic["toptype"] = value ? 2 : 0;
            entry->topic["istop"] = value ? 1 : 0;
        }
        if (operatetype == 3) entry->deleted = value;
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
        if (operatetype == 1 || operatetype == 2) reply["toptype"] = value ? 2 : 0;
        if (operatetype == 3) {
            if (value) entry->deletedReplies.insert(targetId);
            else entry->deletedReplies.erase(targetId);
        }
        result = json{{"id", targetId}, {"toptype", reply["toptype"]},
                      {"deleted", entry->deletedReplies.count(targetId) ? 1 : 0}};
        return ManageOutcome::Done;
    }
    return ManageOutcome::UnknownTarget;
}

json CatalogueState::bulletComments(const std::string& pageid, int pageno, int pagesize) const {
    std::vector<json> all;
    for (const auto& comment : catalogue_->seedBulletComments(pageid)) all.push_back(comment);
    {
        std::lock_guard lock(mutex_);
        auto it = postedBullets_.find(pageid);
        if (it != postedBullets_.end()) all.insert(all.end(), it->second.begin(), it->second.end());
    }
    return page(all, pageno, pagesize);
}

json CatalogueState::addBulletComment(const std::string& pageid, json comment) {
    std::lock_guard lock(mutex_);
    comment["id"] = nextBulletId_++;
    comment["createtime"] = nowText();
    postedBullets_[pageid].push_back(comment);
    return comment;
}

int CatalogueState::syncCollection(const std::string& userid, const json& syncinfos) {
    if (!syncinfos.is_array()) return 0;
    std::lock_guard lock(mutex_);
    auto& shelf = collections_[userid];
    int applied = 0;
    for (const auto& info : syncinfos) {
        if (!info.is_object()) continue;
        const long long bigbookid = numberOf(info, "bigbookid");
        if (bigbookid <= 0) continue;
        if (numberOf(info, "type") == 1) shelf.erase(bigbookid);
        else shelf[bigbookid] = info;
        ++applied;
    }
    return applied;
}

json CatalogueState::collectionOf(const std::string& userid) const {
    std::lock_guard lock(mutex_);
    json list = json::array();
    auto it = collections_.find(userid);
    if (it == collections_.end()) return list;
    for (const auto& [id, info] : it->second) list.push_back(info);
    return list;
}

void CatalogueState::recordAdClick(const std::string& positionId) {
    std::lock_guard lock(mutex_);
    ++adClicks_[positionId];
}

int CatalogueState::adClickCount(const std::string& positionId) const {
    std::lock_guard lock(mutex_);
    auto it = adClicks_.find(positionId);
    return it == adClicks_.end() ? 0 : it->second;
}

long long CatalogueState::addFeedback(json entry) {
    std::lock_guard lock(mutex_);
    const long long id = static_cast<long long>(feedback_.size()) + 1;
    entry["id"] = id;
    feedback_.push_back(std::move(entry));
    return id;
}

std::vector<json> CatalogueState::feedback() const {
    std::lock_guard lock(mutex_);
    return feedback_;
}

}  // namespace apiserver
