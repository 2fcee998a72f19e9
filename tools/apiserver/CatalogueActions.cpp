/*
 * Turns decoded requests into calls on one shared CatalogueState and shapes what comes back as
 * JSON replies. installCatalogueActions makes the state, passes the same shared pointer to the
 * installers that need it and returns it; the handlers here capture that pointer by value, so the
 * state outlives the call that made it. A handler checks its arguments before it asks the state
 * for anything that depends on them, and picture paths are made absolute for the host of the
 * request at hand. The handlers take no lock: the state's methods lock around the data that
 * changes.
 */
#include "tools/apiserver/CatalogueActions.h"

#include <algorithm>

#include "tools/apiserver/ActionArgs.h"
#include "tools/apiserver/ApiServer.h"
#include "tools/apiserver/ComicDetailActions.h"
#include "tools/apiserver/ComicListActions.h"
#include "tools/apiserver/DeliveryActions.h"
#include "tools/apiserver/RecommendActions.h"
#include "tools/apiserver/SearchActions.h"
#include "tools/apiserver/StickerPackFiles.h"

namespace apiserver {
namespace {

using nlohmann::json;

// A bullet comment may hold this many UTF-16 units (a page shows only short ones as they fly by);
// its page id and its style fields are short texts.
constexpr std::size_t kLongestBulletComment = 200;
// Counted in bytes, since it is compared with std::string::size(); the bound above it is counted
// in UTF-16 units.
constexpr std::size_t kLongestBulletField = 64;

}  // namespace

std::shared_ptr<CatalogueState> installCatalogueActions(ApiServer& server, CatalogueShape shape) {
    // The state has replayed its journal by the time its constructor returns, so the handlers
    // registered below start from the kept changes. An empty data folder must yield an empty path:
    // joined with the file name it would become a relative path in the working directory.
    auto state = std::make_shared<CatalogueState>(
        SampleCatalogue::shared(shape),
        server.dataDir().empty() ? std::filesystem::path() : server.dataDir() / CatalogueState::kFileName,
        server.journalCompactionFloor());
    installAdvertisementActions(server, state);
    installShelfActions(server, state);
    installCommunityActions(server, state);
    installCommunityPostActions(server, state);
    installDanmakuAndStickerActions(server, state);
    installComicDetailActions(server, state);
    installComicListActions(server, state);
    installRecommendActions(server, state);
    installSearchActions(server, state);
    // Takes no state, so what it serves does not depend on the users' changes.
    installDeliveryActions(server);
    installAccountActions(server, state);
    return state;
}

void installAdvertisementActions(ApiServer& server, const std::shared_ptr<CatalogueState>& state) {
    // One advertisement group. The entries travel as a JSON text under "adlistjson", as the server
    // has always sent them; entries whose jump code exceeds "maxtargetmethod" are left out.
    server.registerPlainAction("getproad", [state](const ApiRequest& request) {
        auto group = args::text(request, "adgroupid");
        if (!group || group->empty()) return ApiReply::badRequest();
        const std::string platform = args::text(request, "platformtype").value_or("2");
        const long long maxMethod = args::number(request, "maxtargetmethod", 99);
        const std::string host = args::host(request);
        json entries = json::array();
        // Each entry is a copy, so rewriting its address and moving it into the reply leaves the
        // catalogue's own entry alone.
        for (auto entry : state->catalogue().advertisementGroup(*group, platform)) {
            // The jump code may be a number or a decimal text. A text that is no decimal counts as
            // 0: with a limit of 5, "7" is left out while "abc" stays.
            const json& method = entry["targetmethod"];
            const long long code = method.is_string() ? args::parseDecimal(method.get<std::string>()).value_or(0)
                                                      : method.get<long long>();
            if (code > maxMethod) continue;
            entry["imageurl"] = SampleCatalogue::absoluteUrl(host, entry["imageurl"].get<std::string>());
            entries.push_back(std::move(entry));
        }
        return ApiReply::ok(json{{"adlistjson", entries.dump()}});
    });

    // A tap on an advertisement, counted per position id.
    server.registerPlainAction("adclick_log", [state](const ApiRequest& request) {
        auto position = args::text(request, "adpositionid");
        if (!position || position->empty()) return ApiReply::badRequest();
        // The state refuses an id beyond its length bound, and a new position once it counts as
        // many as it may; both are answered as a bad request.
        if (!state->recordAdClick(*position)) return ApiReply::badRequest();
        return ApiReply::ok(json::object());
    });
}

void installShelfActions(ApiServer& server, const std::shared_ptr<CatalogueState>& state) {
    // Collection changes of a signed-in user: "syncinfos" is an array of objects.
    server.registerPlainAction("bigbookcollectadd", [state](const ApiRequest& request) {
        const std::string user = args::text(request, "userid").value_or("");
        auto userid = args::parseDecimal(user);
        // Checked before the body, so an unknown user gets 401 even when "syncinfos" is missing or
        // malformed.
        if (!userid || !state->isKnownUser(*userid)) return ApiReply::failure(401, "请先登录");
        if (!request.body.is_object()) return ApiReply::badRequest();
        auto infos = request.body.find("syncinfos");
        if (infos == request.body.end() || !infos->is_array()) return ApiReply::badRequest();
        // The count covers the entries the state kept, removals included, and can be lower than
        // the number sent: entries for comics outside the catalogue or beyond the shelf's bound
        // are dropped.
        const int applied = state->syncCollection(user, *infos);
        return ApiReply::ok(json{{"count", applied}});
    });

    // A user's collected comics as the shelf changes left them, for the user's home page: the
    // reading place the shelf reported with the comic's name, author, cover and newest chapter.
    server.registerPlainAction("bigbookcollectlist", [state](const ApiRequest& request) {
        auto user = args::decimal(request, "userid");
        if (!user || *user == 0) return ApiReply::badRequest();
        const std::string host = args::host(request);
        json list = json::array();
        // collectionOf returns a copy, so the state's lock is already released while the list is
        // put together.
        for (const auto& info : state->collectionOf(std::to_string(*user))) {
            // Shelf fields are kept in the type the client sent, so a number may arrive as 12 or
            // as "12"; a missing field or any other value reads as 0.
            auto number = [&info](const char* key) -> long long {
                auto it = info.find(key);
                if (it == info.end()) return 0;
                if (it->is_number_integer()) return it->get<long long>();
                return it->is_string() ? args::parseDecimal(it->get<std::string>()).value_or(0) : 0;
            };
            auto text = [&info](const char* key) {
                auto it = info.find(key);
                return it != info.end() && it->is_string() ? it->get<std::string>() : std::string();
            };
            // Name, author and cover come from the catalogue, so an entry whose comic it lacks
            // cannot be listed. Such entries can come from the journal, whose replay does not look
            // comics up.
            const SampleComic* comic = state->catalogue().comic(number("bigbookid"));
            if (!comic) continue;
            list.push_back(json{{"bigbookid", comic->bigbookid},
                                {"bookid", number("bookid")},
                                {"partid", number("partid")},
                                {"pageindex", number("pageindex")},
                                {"partname", text("partname")},
                                {"lastreadtime", text("lastreadtime")},
                                {"author", comic->author},
                                {"name", comic->name},
                                {"lastpartname", state->catalogue().lastPartNameOf(*comic)},
                                {"coverurl", SampleCatalogue::absoluteUrl(host, comic->coverPath)}});
        }
        return ApiReply::ok(list);
    });
}

void installDanmakuAndStickerActions(ApiServer& server, const std::shared_ptr<CatalogueState>& state) {
    // The bullet comments of one page.
    server.registerPlainAction("pagediscusslist", [state](const ApiRequest& request) {
        auto pageid = args::text(request, "pageid");
        // A missing page id gives an empty list here, while posting a comment without one is
        // refused.
        if (!pageid || pageid->empty()) return ApiReply::ok(json::array());
        auto page = args::page(request, {.defaultSize = 200, .maxSize = 500});
        if (!page) return ApiReply::badRequest();
        return ApiReply::ok(state->bulletComments(*pageid, static_cast<int>(page->number), static_cast<int>(page->size)));
    });

    // One bullet comment posted on a page.
    server.registerSealedAction("pagediscussadd", [state](const ApiRequest& request) {
        auto pageid = args::text(request, "pageid");
        auto content = args::text(request, "content");
        // The page id becomes a key of the state and part of the journal, hence a bound on its
        // length as well.
        if (!pageid || pageid->empty() || pageid->size() > kLongestBulletField || !content || content->empty())
            return ApiReply::badRequest();
        // Two hundred Latin letters fit; a character outside the basic plane, such as most emoji,
        // uses two of the 200 units.
        if (!args::withinUtf16Units(*content, kLongestBulletComment)) return ApiReply::failure(413, "内容过长");
        json comment{{"content", *content}};
        // The first pair names its type so that the element type of the list can be deduced; the
        // others convert to it. Fields the request leaves out get the paired default, and fields
        // not named here are not copied from the request.
        for (auto [key, fallback] : {std::pair{"color", "#FFFFFF"}, {"pagetype", "0"}, {"fontsize", "20"}, {"showtype", "3"}}) {
            const std::string value = args::text(request, key).value_or(fallback);
            if (value.size() > kLongestBulletField) return ApiReply::badRequest();
            comment[key] = value;
        }
        // The comment is the signed-in user's, whatever id the body names.
        if (request.session && request.session->userid != 0) comment["userid"] = request.session->userid;
        // The state adds the id and the time, and the reply is the comment as kept.
        return ApiReply::ok(state->addBulletComment(*pageid, comment));
    });

    // The sticker packs to download, their icons and archives.
    installStickerPackFiles(server, state->catalogue());
    server.registerPlainAction("getpicpackagelist", [state](const ApiRequest& request) {
        auto page = args::page(request, {});
        if (!page) return ApiReply::badRequest();
        const std::string host = args::host(request);
        const auto& packs = state->catalogue().stickerPacks();
        json list = json::array();
        // Stops at the end of the packs or at a full page: with 25 packs, a first index of 20 and
        // a size of 10, packs 20 to 24 are listed. A first index past the end gives an empty list.
        for (std::size_t i = page->firstIndex; i < packs.size() && list.size() < static_cast<std::size_t>(page->size); ++i) {
            const auto& pack = packs[i];
            json entry{{"smallpicurl", SampleCatalogue::absoluteUrl(host, pack.iconPath)},
                       {"name", pack.name},
                       {"downloadurl", SampleCatalogue::absoluteUrl(host, pack.archivePath)}};
            // A pack without a detail has no "detail" key at all, not a null.
            if (pack.detail) entry["detail"] = *pack.detail;
            list.push_back(std::move(entry));
        }
        return ApiReply::ok(list);
    });
}

}  // namespace apiserver
