#pragma once
// What users change on the stand-in server, over the sample catalogue: the community's topics,
// replies, praises and moderation, bullet comments of pages, the users' collections and circles,
// advertisement clicks and feedback. Starts from the catalogue's seeds. Safe from any thread (one
// lock).
//
// With a file, every change is kept there before it counts (an owner-only journal of changes: the
// feedback in it carries contact details; replayed over the seeds at the next start), so that what the server answered for survives a restart or a
// kill; the seeds themselves are never written. A change that can't be written throws
// std::runtime_error and does not count. As the journal grows past what is kept (changes undone,
// counts, feedback dropped), it is rewritten from what is kept now: the topics changed since the
// seeds whole, the changed shelves whole, the counts as counts.
//
// Dictionaries come out as the server sends them, with relative picture paths; actions make them
// absolute for the client's host.
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/apiserver/ChangeJournal.h"
#include "tools/apiserver/IdRange.h"
#include "tools/apiserver/SampleCatalogue.h"

namespace apiserver {

class CatalogueState {
public:
    static constexpr const char* kFileName = "changes.journal";
    // A shelf keeps at most this many comics (only comics of the catalogue), and of each change
    // only the fields the shelf lists, texts cut to kLongestShelfText bytes.
    static constexpr std::size_t kMaxShelfComics = 2000;
    static constexpr std::size_t kLongestShelfText = 256;
    // Advertisement positions counted (ids up to kLongestPositionId bytes), and feedback entries
    // kept (the oldest go first).
    static constexpr std::size_t kMaxAdPositions = 1000;
    static constexpr std::size_t kLongestPositionId = 64;
    static constexpr std::size_t kMaxFeedback = 2000;
    // Texts in UTF-16 units: a topic's text and title (every list page carries its topics' titles),
    // a reply, a feedback entry's text; a feedback request in bytes (its other fields are short: a
    // report names what it reports). Kept changes are held to the same bounds when read back.
    static constexpr std::size_t kLongestTopicContent = 20000;
    static constexpr std::size_t kLongestTopicTitle = 200;
    static constexpr std::size_t kLongestReply = 20000;
    static constexpr std::size_t kLongestFeedback = 500;
    static constexpr std::size_t kLongestFeedbackRequest = 16 * 1024;
    // The ids given to what users post (IdRange): topics and replies from the first seed's id of
    // their kind, bullet comments above the seeded comments' ids, feedback entries from 1.
    static constexpr long long kFirstBulletId = 900000000001LL;
    static constexpr IdRange kTopicIds{"topic", SampleCatalogue::kFirstTopicId, SampleCatalogue::kFirstReplyId - 1};
    static constexpr IdRange kReplyIds{"reply", SampleCatalogue::kFirstReplyId, kFirstBulletId - 1};
    static constexpr IdRange kBulletIds{"bullet comment", kFirstBulletId, IdRange::kLargestExact};
    static constexpr IdRange kFeedbackIds{"feedback", 1, IdRange::kLargestExact};

    // `journalFile` empty: changes live in memory only. `compactionFloor`: see ChangeJournal.
    explicit CatalogueState(std::shared_ptr<const SampleCatalogue> catalogue, std::filesystem::path journalFile = {},
                            std::size_t compactionFloor = ChangeJournal::kCompactionFloor);

    const SampleCatalogue& catalogue() const { return *catalogue_; }

    // One page of topics ("getdiscusslist_v2").
    struct TopicQuery {
        long long communityid = 0;
        bool hasCommunity = false;           // false: every circle
        std::optional<long long> sectionid;  // nothing: every circle of the kind
        int isgood = 2;             // 1 boutique only; 0 all, newest first; 2 all, pinned first
        int type = 0;               // 1: the topics of `authorId`, any circle
        int sort = 1;               // 1 newest, 3 most replied, 4 most praised
        int pageno = 1;
        int pagesize = 20;
        long long authorId = 0;
        long long viewer = 0;       // "ispraised" is answered for this user
    };
    nlohmann::json topicList(const TopicQuery& query) const;
    // A topic as the detail reply gives it, or nothing when there is none (or it was deleted).
    std::optional<nlohmann::json> topic(long long id, long long viewer) const;
    // A page of a topic's replies newest first (the highest floor first), deleted ones left out;
    // nothing when the topic is unknown.
    std::optional<nlohmann::json> replies(long long topicId, int pageno, int pagesize) const;
    // A page of the users who praised a topic ({"id", "profileimageurl", "screenname"}).
    std::optional<nlohmann::json> praisers(long long topicId, int pageno, int pagesize) const;

    // Keeps a new topic (its fields as the list gives them, "id" and "createtime" left to the
    // server) as the newest of its circle; the stored topic.
    nlohmann::json addTopic(nlohmann::json topic);

    // Praise (add) or take it back; {"discussid", "praisenum", "ispraised"}, or nothing for an
    // unknown topic.
    std::optional<nlohmann::json> praise(long long topicId, long long userid, bool add);
    // Counts one more saved picture; the new count, or nothing for an unknown topic.
    std::optional<long long> countDownload(long long topicId);

    // A reply to a topic (`toTopic`) or to a reply; the new reply's dictionary, or nothing when the
    // target is unknown.
    std::optional<nlohmann::json> addReply(long long userid, long long targetId, bool toTopic,
                                           const std::string& content, long long replyUserId);

    // Login tokens the server gave out ("userlogin" registers them); moderation checks them.
    void registerLogin(long long userid, const std::string& loginToken);
    bool isLoginValid(long long userid, const std::string& loginToken) const;
    // Whether the server knows the user: a sample user, or one who has signed in. Plain actions
    // that name a user (praise, shelf changes, picture uploads) carry no token: the server can't
    // tell who sent them, but refuses users it does not know.
    bool isKnownUser(long long userid) const;

    // Moderation of a topic (idtype 1) or a reply (idtype 2): operatetype 1 boutique, 2 pin,
    // 3 delete; `value` false undoes. The user needs a right of that function type in the scope of
    // the topic (of a reply: of its topic): a right counts for its own community, and there for its
    // own circle, or for all the community's circles when its circle is 0; a right of community 0
    // counts everywhere. Nobody else may moderate, the content's author included.
    enum class ManageOutcome { Done, UnknownTarget, NotAllowed, BadRequest };
    ManageOutcome manage(long long userid, long long targetId, int idtype, int operatetype, bool value,
                         nlohmann::json& result);

    // Bullet comments of a page: the seeded ones, then the posted ones, at most `pagesize`.
    nlohmann::json bulletComments(const std::string& pageid, int pageno, int pagesize) const;
    nlohmann::json addBulletComment(const std::string& pageid, nlohmann::json comment);

    // Applies shelf changes ({"bigbookid", "type": "0" add / "1" remove, ...}); the number applied.
    int syncCollection(const std::string& userid, const nlohmann::json& syncinfos);
    // The user's collected comics: the last change reported for each, by comic id.
    nlohmann::json collectionOf(const std::string& userid) const;

    // Counts a tap; false for a position id longer than kLongestPositionId or a new one past
    // kMaxAdPositions.
    bool recordAdClick(const std::string& positionId);
    int adClickCount(const std::string& positionId) const;

    // Circle memberships by user id text; only the catalogue's circles are kept (false for another).
    bool setCircleMembership(const std::string& userid, long long sectionid, bool member);
    std::set<long long> circlesOf(const std::string& userid) const;

    // Keeps a feedback entry; its id.
    long long addFeedback(nlohmann::json entry);
    std::vector<nlohmann::json> feedback() const;

private:
    struct TopicEntry {
        nlohmann::json topic;
        std::vector<nlohmann::json> replies;
        std::set<long long> deletedReplies;
        std::vector<long long> praisers;
        bool deleted = false;
        bool changed = false;  // since the seeds
    };
    // What every state of a catalogue starts from (its topics, their replies' index, the seeded
    // shelves and the circles), made once per catalogue shape in a process and copied by each state.
    struct Seeds;
    static std::shared_ptr<const Seeds> seedsOf(const SampleCatalogue& catalogue);
    // Keeps a change in the journal (throwing when it can't), then makes it; under the lock. A
    // change that can't be made is taken back out of the journal, and throws.
    void commit(const nlohmann::json& change);
    // The id for a new record of the kind; throws std::runtime_error when none is left.
    template <typename Held>
    static long long freshId(const IdRange& range, long long highestGiven, const Held& held);
    // Makes a kept change, at start (replaying the journal) or after it was kept.
    void apply(const nlohmann::json& change);
    void applyReply(const nlohmann::json& change);
    void applyManage(const nlohmann::json& change);
    void applyTopicState(const nlohmann::json& change);
    // The changes that make what is kept now, over the seeds; under the lock.
    std::vector<nlohmann::json> keptNow() const;
    TopicEntry* findTopic(long long id);
    const TopicEntry* findTopic(long long id) const;
    nlohmann::json topicForViewer(const TopicEntry& entry, long long viewer) const;
    bool hasRightOver(long long userid, int functiontype, const nlohmann::json& topic) const;

    std::map<long long, std::string> loginTokens_;

    std::shared_ptr<const SampleCatalogue> catalogue_;
    mutable std::mutex mutex_;
    ChangeJournal journal_;
    std::vector<TopicEntry> topics_;
    std::map<long long, std::size_t> topicIndex_;
    std::map<long long, long long> replyTopic_;  // reply id → topic id
    long long nextReplyId_ = 0;
    std::map<std::string, std::vector<nlohmann::json>> postedBullets_;
    std::set<long long> bulletIds_;
    long long nextBulletId_ = kFirstBulletId;
    std::map<std::string, std::map<long long, nlohmann::json>> collections_;
    std::set<std::string> changedShelves_;
    std::set<long long> circleSections_;  // the catalogue's
    std::map<std::string, std::set<long long>> circles_;
    std::map<std::string, int> adClicks_;
    std::vector<nlohmann::json> feedback_;
    std::set<long long> feedbackIds_;  // of the entries kept
    long long nextFeedbackId_ = 1;     // above every id given
};

}  // namespace apiserver
