/*
 * Answers requests about comics, their stations and chapters by joining fixed catalogue data with
 * the changeable state in ComicDetailState. Handlers parse their ids, look up the current state
 * and pass it to small builders that shape the JSON. The actions registered here go through one
 * wrapper that can make a request wait before its handler runs; the cover routes do not. The
 * handlers share one detail object, which is also given to the reader's actions and returned to
 * the caller, so a change made through it is seen by all of them.
 */
#include "tools/apiserver/ComicDetailActions.h"

#include "tools/apiserver/ActionArgs.h"
#include "tools/apiserver/ApiServer.h"
#include "tools/apiserver/PngWriter.h"
#include "tools/apiserver/ReaderActions.h"
#include "tools/apiserver/ReaderCatalogue.h"

namespace apiserver {
namespace {

using nlohmann::json;

void registerHeld(ApiServer& server, ActionKind kind, const std::string& action,
                  const std::shared_ptr<ComicDetailState>& detail, ActionHandler handler) {
    registerHeldAction(server, kind, action, detail, std::move(handler));
}

// Builds the record of a comic as a whole, whereas stationBook describes one station's copy of it.
// Most values come from the catalogue entry or are worked out from its id, but the update time is
// asked of the detail state on each call.
json comicRecord(const ComicDetailState& detail, const SampleComic& c, const std::string& host) {
    // The zero-based catalogue position, assuming ids run on from kFirstComicId. The first comic
    // gets 0, hence ranking "1" and needpagediscuss 1; the second gets ranking "2" and
    // needpagediscuss 0.
    const long long index = c.bigbookid - SampleCatalogue::kFirstComicId;
    return json{{"bigbook_id", c.bigbookid},
                {"bigbook_name", c.name},
                {"bigbook_author", c.author},
                {"subject_name", c.keyword},
                {"key_name", c.keyword},
                {"bigbook_brief", c.description},
                {"coverurl", SampleCatalogue::absoluteUrl(host, c.coverPath)},
                {"gradescore", c.score},
                {"discusscount", static_cast<long long>(sampleMix(c.bigbookid + 3) % 5000)},
                {"extensionimage", ""},
                {"adgroupid", "80"},
                {"communitysectionid", c.communitysectionid},
                {"ranking", std::to_string(index + 1)},
                {"updatedetail", c.progresstype == 1 ? "已完结" : "每周更新"},
                {"readernum", std::to_string(c.bigbookview * 3)},
                {"bestdiscuss", "这部漫画太好看了"},
                {"progresstype", c.progresstype == 1 ? 0 : 1},
                {"needpagediscuss", index % 2 == 0 ? 1 : 0},
                {"bigbookview", c.bigbookview},
                {"updatetime", detail.comicUpdateTime(c.bigbookid)}};
}

json stationEntry(const ComicDetailState::StationNow& now) {
    return json{{"book_id", now.station.bookid},
                {"source_name", now.station.sourcename},
                {"updatemessage", now.lastPartName},
                {"updatedate", now.updateTime},
                {"progresstype", now.progresstype},
                {"totalpart", now.chapterCount}};
}

// Takes the chapter count, progress, update time and last chapter's name from the station's
// current state, and the descriptive fields from the comic. The caller must pass the comic this
// station belongs to, as nothing here checks it.
json stationBook(const ComicDetailState::StationNow& now, const SampleComic& c, const std::string& host) {
    return json{{"book_id", now.station.bookid},
                {"book_name", c.name},
                {"book_author", c.author},
                {"totalpart", now.chapterCount},
                {"progresstype", now.progresstype},
                {"subject_name", c.keyword},
                {"gradescore", c.score},
                {"book_brief", c.description},
                {"updatedate", now.updateTime},
                {"coverurl", SampleCatalogue::absoluteUrl(host, c.coverPath)},
                {"key_name", c.keyword},
                {"lastpartname", now.lastPartName}};
}

// The chapter's address depends on the station's source index as well as on the chapter, so the
// index has to come from the same station as the chapter.
json chapterEntry(const SampleChapter& ch, int sourceIndex) {
    return json{{"part_id", ch.partid},
                {"name", ch.partname},
                {"partnumber", ch.partnumber},
                {"totalpage", ch.totalpage},
                {"partsize", ch.sizeMB},
                {"sourceparturl", ReaderCatalogue::chapterAddress(ch, sourceIndex)}};
}

}  // namespace

void registerHeldAction(ApiServer& server, ActionKind kind, const std::string& action,
                        const std::shared_ptr<ComicDetailState>& detail, ActionHandler handler) {
    // The wait comes before the handler, so a held request reads the state as it is after the
    // release and not as it was on arrival. The closure owns a share of detail, which keeps the
    // state alive as long as the action stays registered.
    auto held = [detail, action, handler = std::move(handler)](const ApiRequest& request) {
        detail->waitWhileHeld(action);
        return handler(request);
    };
    // Both kinds get the same wrapped handler, and any kind other than Sealed is registered as
    // plain.
    if (kind == ActionKind::Sealed) server.registerSealedAction(action, std::move(held));
    else server.registerPlainAction(action, std::move(held));
}

std::shared_ptr<ComicDetailState> installComicDetailActions(ApiServer& server,
                                                            const std::shared_ptr<CatalogueState>& state) {
    // The catalogue lives as long as the catalogue state that owns it.
    auto detail = std::make_shared<ComicDetailState>(
        std::shared_ptr<const SampleCatalogue>(state, &state->catalogue()));

    registerHeld(server, ActionKind::Sealed, "comicsdetail_v2", detail, [detail](const ApiRequest& request) {
        auto id = args::decimal(request, "bigbookid");
        if (!id) return ApiReply::badRequest();
        json list = json::array();
        // An id that is a number but matches no comic gives a successful reply with an empty list;
        // only a missing or malformed id is a bad request.
        if (const SampleComic* c = detail->catalogue().comic(*id)) list.push_back(comicRecord(*detail, *c, args::host(request)));
        return ApiReply::ok(json{{"comicsdetail", list}});
    });

    registerHeld(server, ActionKind::Sealed, "bigbooksource_v3", detail, [detail](const ApiRequest& request) {
        auto id = args::decimal(request, "bigbookid");
        if (!id) return ApiReply::badRequest();
        json stations = json::array();
        // A station without a current state is left out. If that empties the list, the reply is
        // the same as for a comic with no stations.
        for (const auto& station : detail->catalogue().stationsOf(*id))
            if (auto now = detail->stationNow(station.bookid)) stations.push_back(stationEntry(*now));
        // A comic without stations is answered with an empty info, as the server always has.
        if (stations.empty()) return ApiReply::ok(json::object());
        return ApiReply::ok(json{{"comicssource", stations}});
    });

    registerHeld(server, ActionKind::Plain, "comicsdetail", detail, [detail](const ApiRequest& request) {
        auto id = args::decimal(request, "bookid");
        if (!id) return ApiReply::badRequest();
        json list = json::array();
        // The bookid names a station, not a comic, so the lookup takes two steps: the station's
        // current state, then the comic through its bigbookid. If either is missing, the list
        // stays empty.
        if (auto now = detail->stationNow(*id))
            if (const SampleComic* c = detail->catalogue().comic(now->station.bigbookid))
                list.push_back(stationBook(*now, *c, args::host(request)));
        return ApiReply::ok(json{{"comicsdetail", list}});
    });

    registerHeld(server, ActionKind::Sealed, "partlistbybook_v3", detail, [detail](const ApiRequest& request) {
        auto id = args::decimal(request, "bookid");
        if (!id) return ApiReply::badRequest();
        auto now = detail->stationNow(*id);
        if (!now) return ApiReply::ok(json::object());
        // Chapter lists go newest first.
        const auto chapters = detail->chaptersNow(*id);
        json parts = json::array();
        // Walks the stored order backwards, so chapters held as 1, 2, 3 are sent as 3, 2, 1.
        for (auto ch = chapters.rbegin(); ch != chapters.rend(); ++ch) {
            parts.push_back(chapterEntry(*ch, now->station.sourceIndex));
        }
        json list{{"partVersion", now->partVersion}, {"bookPartList", std::move(parts)}};
        // The key is added only when the catalogue gives a size type for this book; otherwise it
        // is absent from the reply, not null.
        if (auto sizeType = ReaderCatalogue::sizeType(detail->catalogue(), *id)) list["sizetype"] = *sizeType;
        return ApiReply::ok(std::move(list));
    });

    // Joining or leaving a circle of the catalogue: a plain action, so only a user id the server
    // knows is taken.
    registerHeld(server, ActionKind::Plain, "communitysectioncollect", detail, [detail, state](const ApiRequest& request) {
        const std::string user = args::text(request, "userid").value_or("");
        auto userid = args::parseDecimal(user);
        // The user is checked before the other arguments, so an unknown user gets 401 even if the
        // section or type is wrong too. The parsed number serves this check, while the membership
        // is stored under the text as it was sent.
        if (!userid || !state->isKnownUser(*userid)) return ApiReply::failure(401, "请先登录");
        auto section = args::decimal(request, "communitysectionid");
        const std::string type = args::text(request, "type").value_or("");
        if (!section || (type != "0" && type != "1")) return ApiReply::badRequest();
        // Type "0" joins and is answered with iscollected 1; "1" leaves and is answered with 0. A
        // change the state refuses is reported as a bad request, so iscollected is sent only for
        // an accepted change.
        if (!state->setCircleMembership(user, *section, type == "0")) return ApiReply::badRequest();
        return ApiReply::ok(json{{"communitysectionid", *section}, {"iscollected", type == "0" ? 1 : 0}});
    });

    registerHeld(server, ActionKind::Plain, "comicsupdateinfo_sb", detail, [detail](const ApiRequest& request) {
        // Checks only that the body is an array; its entries go to updatesSince as they came.
        if (!request.body.is_array()) return ApiReply::badRequest();
        return ApiReply::ok(json{{"books", detail->updatesSince(request.body)}});
    });

    // Adds one route per comic in the catalogue at installation. The handler captures just the id
    // by value, so it does not depend on the loop's reference, and it generates the picture on
    // each request.
    for (const auto& c : detail->catalogue().comics()) {
        const long long id = c.bigbookid;
        server.actions().addRoute("GET", "/" + c.coverPath, [id](const ApiRequest&) {
            ServerReply reply;
            reply.body = generatedCoverPng(id);
            reply.contentType = "image/png";
            return reply;
        });
    }
    installReaderActions(server, detail);
    return detail;
}

}  // namespace apiserver
