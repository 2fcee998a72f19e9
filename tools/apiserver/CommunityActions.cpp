/*
 * Serves the community's topics, replies, praise, feedback and moderation, along with a comic
 * search. Handlers check the parameters, leave reading and changing to CatalogueState, and turn a
 * missing result into the matching failure reply. Stored picture paths are relative and are made
 * absolute for the request's host just before a reply leaves. Replying and moderating are sealed
 * actions that take the user from the session, while the plain actions work with the "userid" the
 * request sends.
 */
#include <algorithm>
#include <cstddef>
#include <string>

#include "tools/apiserver/ActionArgs.h"
#include "tools/apiserver/ApiServer.h"
#include "tools/apiserver/CatalogueActions.h"

namespace apiserver {
namespace {

using nlohmann::json;

ApiReply notSignedIn() { return ApiReply::failure(401, "请先登录"); }
ApiReply noTopic() { return ApiReply::failure(404, "帖子不存在"); }

// Changes the value in place. A missing key, a null or an empty text is left as it is, so an entry
// without a picture does not turn into an address made of the host alone.
void absolutize(json& dict, const char* key, const std::string& host) {
    auto it = dict.find(key);
    if (it != dict.end() && it->is_string() && !it->get<std::string>().empty())
        *it = SampleCatalogue::absoluteUrl(host, it->get<std::string>());
}

// Works on its own copy, so the host of one request does not end up in the topic the caller holds.
json topicForHost(json topic, const std::string& host) {
    absolutize(topic, "profileimageurl", host);
    absolutize(topic, "coverurl", host);
    // The array check matters because a topic posted without pictures carries null under
    // "picurls".
    if (auto pictures = topic.find("picurls"); pictures != topic.end() && pictures->is_array()) {
        for (auto& picture : *pictures) {
            absolutize(picture, "smallpicture", host);
            absolutize(picture, "bigpicture", host);
        }
    }
    return topic;
}

json listForHost(json list, const std::string& host) {
    for (auto& item : list) {
        // The presence of "picurls" tells a topic from a reply or a user, and a null value still
        // counts as present. Such items get the full topic treatment; for the others only the
        // profile picture is completed.
        if (item.contains("picurls")) item = topicForHost(std::move(item), host);
        else absolutize(item, "profileimageurl", host);
    }
    return list;
}



}  // namespace

void installCommunityActions(ApiServer& server, const std::shared_ptr<CatalogueState>& state) {
    // A page of topics of a circle, of a board, or of one author (type 1).
    server.registerPlainAction("getdiscusslist_v2", [state](const ApiRequest& request) {
        CatalogueState::TopicQuery query;
        if (auto community = args::decimal(request, "communityid")) {
            // Kept as a separate flag so that a request naming circle 0 differs from one naming no
            // circle.
            query.hasCommunity = true;
            query.communityid = *community;
        }
        // Stays an optional, so the query can tell an absent board from board 0.
        query.sectionid = args::decimal(request, "communitysectionid");
        query.isgood = static_cast<int>(args::number(request, "isgood", 2));
        query.type = static_cast<int>(args::number(request, "type", 0));
        query.sort = static_cast<int>(args::number(request, "sort", 1));
        auto page = args::page(request, {});
        if (!page) return ApiReply::badRequest();
        query.pageno = static_cast<int>(page->number);
        query.pagesize = static_cast<int>(page->size);
        query.viewer = args::number(request, "userid", 0);
        // The one "userid" fills both roles, so a list by author shows the topics of the same user
        // it is viewed as.
        query.authorId = query.viewer;
        return ApiReply::ok(listForHost(state->topicList(query), args::host(request)));
    });

    // One topic, as a single object.
    server.registerPlainAction("getdiscussinfo_v2", [state](const ApiRequest& request) {
        auto id = args::decimal(request, "id");
        if (!id) return ApiReply::badRequest();
        // Viewer 0 stands in when the request names no user.
        auto topic = state->topic(*id, args::number(request, "userid", 0));
        if (!topic) return noTopic();
        return ApiReply::ok(topicForHost(std::move(*topic), args::host(request)));
    });

    server.registerPlainAction("getreplylist", [state](const ApiRequest& request) {
        auto id = args::decimal(request, "discussid");
        auto page = args::page(request, {});
        if (!id || !page) return ApiReply::badRequest();
        // No value means the topic is unknown and becomes a 404, which is kept apart from a
        // refused id or page, answered with 400 above.
        auto replies = state->replies(*id, static_cast<int>(page->number), static_cast<int>(page->size));
        if (!replies) return noTopic();
        return ApiReply::ok(listForHost(std::move(*replies), args::host(request)));
    });

    server.registerPlainAction("praiseinfolist", [state](const ApiRequest& request) {
        auto id = args::decimal(request, "discussid");
        auto page = args::page(request, {});
        if (!id || !page) return ApiReply::badRequest();
        auto users = state->praisers(*id, static_cast<int>(page->number), static_cast<int>(page->size));
        if (!users) return noTopic();
        // Users pass through the same conversion as replies, which completes their profile
        // pictures.
        return ApiReply::ok(listForHost(std::move(*users), args::host(request)));
    });

    // Praise ("praisetype" 0), its withdrawal (1), or, with "discusstype" 3, one more saved picture.
    server.registerPlainAction("praiseadd", [state](const ApiRequest& request) {
        auto id = args::decimal(request, "discussid");
        if (!id) return ApiReply::badRequest();
        // Decided before the user check, so a saved picture is counted without a "userid". This
        // branch answers with a bare object, while praise answers with an array of one element.
        if (args::text(request, "discusstype").value_or("") == "3") {
            auto count = state->countDownload(*id);
            if (!count) return noTopic();
            return ApiReply::ok(json{{"discussid", *id}, {"downloadnum", *count}});
        }
        auto user = args::decimal(request, "userid");
        if (!user || !state->isKnownUser(*user)) return notSignedIn();
        const std::string kind = args::text(request, "praisetype").value_or("");
        // Only the two exact texts pass. Without this check the comparison below would take a
        // missing or odd value for a withdrawal.
        if (kind != "0" && kind != "1") return ApiReply::badRequest();
        auto result = state->praise(*id, *user, kind == "0");
        if (!result) return noTopic();
        return ApiReply::ok(json::array({*result}));
    });

    // A reply to a topic ("isdiscussreplay" 1) or to a reply (0).
    server.registerSealedAction("addreply", [state](const ApiRequest& request) {
        auto user = args::sessionUser(request);
        if (!user) return notSignedIn();
        auto target = args::decimal(request, "discussid");
        auto content = args::text(request, "content");
        if (!target || !content || content->empty()) return ApiReply::badRequest();
        // The limit counts UTF-16 units, not the bytes of the UTF-8 text: a common Chinese
        // character is three bytes but one unit, and an emoji outside the basic plane is four
        // bytes but two units.
        if (!args::withinUtf16Units(*content, CatalogueState::kLongestReply)) return ApiReply::failure(413, "内容过长");
        // Anything but "0", including a missing value, makes it a reply to a topic.
        const bool toTopic = args::text(request, "isdiscussreplay").value_or("1") != "0";
        auto reply = state->addReply(*user, *target, toTopic, *content, args::number(request, "replyuserid", 0));
        if (!reply) return noTopic();
        // The single reply is wrapped in an array so that listForHost can complete its paths, then
        // taken out again, so the client receives an object.
        return ApiReply::ok(listForHost(json::array({*reply}), args::host(request)).front());
    });

    // Feedback: a text of 1 to 500 UTF-16 units and a QQ or mobile number to answer to. Reports
    // ("feedtype" 3: a topic, or a comic without stations) name what they report instead of a
    // contact. What is accepted is kept exactly as it came; a request over its cap is refused.
    server.registerPlainAction("addfeedback", [state](const ApiRequest& request) {
        // Checked on the raw body because the entry keeps every field sent, and the limit on
        // "content" alone would not bound what is stored.
        if (request.rawBody.size() > CatalogueState::kLongestFeedbackRequest) return ApiReply::failure(413, "内容过长");
        auto content = args::text(request, "content");
        if (!content || content->empty() || !args::withinUtf16Units(*content, CatalogueState::kLongestFeedback)) return ApiReply::badRequest();
        const bool report = args::text(request, "feedtype").value_or("") == "3";
        // One of the two contacts is enough, and a report needs neither.
        if (!report && args::text(request, "qq").value_or("").empty() && args::text(request, "mobile").value_or("").empty())
            return ApiReply::badRequest();
        // An object body is kept whole, with the fields not examined here. With any other body the
        // entry starts empty and holds just the content added below.
        json entry = request.body.is_object() ? request.body : json::object();
        if (!entry.contains("content")) entry["content"] = *content;
        const long long id = state->addFeedback(std::move(entry));
        return ApiReply::ok(json::array({json{{"id", id}}}));
    });

    // Moderation by a signed-in moderator: the login token must be the one the server gave out.
    server.registerSealedAction("discussmanage", [state](const ApiRequest& request) {
        auto user = args::sessionUser(request);
        // A session alone is not enough: the token must also be valid for that same user. A
        // missing token is checked as an empty text.
        if (!user || !state->isLoginValid(*user, args::text(request, "logintoken").value_or("")))
            return ApiReply::failure(401, "登录已失效，请重新登录");
        auto id = args::decimal(request, "id");
        auto idtype = args::decimal(request, "idtype");
        auto operatetype = args::decimal(request, "operatetype");
        const std::string value = args::text(request, "operatevalue").value_or("");
        // A missing "operatevalue" became an empty text above and is refused here, so it cannot
        // pass for "0" in the call below.
        if (!id || !idtype || !operatetype || (value != "0" && value != "1")) return ApiReply::badRequest();
        json result;
        // manage writes its answer into result, which is sent only for Done. BadRequest leaves the
        // switch and reaches the 400 after it.
        switch (state->manage(*user, *id, static_cast<int>(*idtype), static_cast<int>(*operatetype), value == "1",
                              result)) {
            case CatalogueState::ManageOutcome::Done: return ApiReply::ok(result);
            case CatalogueState::ManageOutcome::NotAllowed: return ApiReply::failure(403, "没有权限");
            case CatalogueState::ManageOutcome::UnknownTarget: return noTopic();
            case CatalogueState::ManageOutcome::BadRequest: break;
        }
        return ApiReply::badRequest();
    });

    // The moderation rights of a user (empty for everybody but the moderators).
    server.registerPlainAction("getrolefunction", [state](const ApiRequest& request) {
        auto user = args::decimal(request, "userid");
        // A missing or unreadable "userid" gives an empty list of rights and not an error.
        return ApiReply::ok(user ? state->catalogue().rightsOf(*user) : json::array());
    });

    // Comics whose name or author contains "name", "psize" a page from page "pindex" 0.
    server.registerPlainAction("searchbookauthor_v2", [state](const ApiRequest& request) {
        // A missing name becomes an empty keyword, which is found in every text, so the search
        // then lists all comics.
        const std::string keyword = args::text(request, "name").value_or("");
        auto page = args::page(request, {.numberKey = "pindex", .sizeKey = "psize", .firstNumber = 0, .defaultSize = 10});
        if (!page) return ApiReply::badRequest();
        const std::string host = args::host(request);
        std::vector<const SampleComic*> found;
        for (const auto& comic : state->catalogue().comics())
            if (comic.name.find(keyword) != std::string::npos || comic.author.find(keyword) != std::string::npos)
                found.push_back(&comic);
        json items = json::array();
        // Paging runs over the collected matches, so "total" stays the same on each page, and a
        // page past the end has no items.
        for (std::size_t i = page->firstIndex; i < found.size() && items.size() < static_cast<std::size_t>(page->size); ++i) {
            const SampleComic& comic = *found[i];
            items.push_back(json{{"id", comic.bigbookid},
                                 {"name", comic.name},
                                 {"author", comic.author},
                                 {"coverurl", SampleCatalogue::absoluteUrl(host, comic.coverPath)},
                                 {"bigbookview", comic.bigbookview}});
        }
        return ApiReply::ok(json{{"data", json{{"items", items}, {"total", found.size()}}}});
    });
}

}  // namespace apiserver
