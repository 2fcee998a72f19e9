/*
 * Answers "gltj_v2" from the sample catalogue in one pass per request. recommend() checks the
 * body's types first, then turns the shelf's ids or the named subject into a set of subjects. It
 * walks one popularity-sorted list twice, once filtered by subject and once for the plain top
 * list. Nothing is stored between requests, so equal requests against the same catalogue get equal
 * answers.
 */
#include "tools/apiserver/RecommendActions.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tools/apiserver/ActionArgs.h"
#include "tools/apiserver/ApiServer.h"
#include "tools/apiserver/CatalogueState.h"
#include "tools/apiserver/SampleCatalogue.h"

namespace apiserver {
namespace {

using nlohmann::json;

json entry(const SampleComic& c, const std::string& host) {
    return json{{"bigbook_id", c.bigbookid},
                {"bigbook_name", c.name},
                {"coverurl", SampleCatalogue::absoluteUrl(host, c.coverPath)}};
}

// The comics, most viewed first (ties by id).
std::vector<const SampleComic*> byPopularity(const SampleCatalogue& catalogue) {
    // The pointers refer to the catalogue's own comics, so the list must not outlive the
    // catalogue.
    std::vector<const SampleComic*> comics;
    for (const auto& c : catalogue.comics()) comics.push_back(&c);
    // Stability settles the ties: the catalogue builds its comics in ascending id order.
    std::stable_sort(comics.begin(), comics.end(),
                     [](const SampleComic* a, const SampleComic* b) { return a->bigbookview > b->bigbookview; });
    return comics;
}

// The decimal ids of a "bigbookid" array (numbers or texts); anything else is skipped.
std::set<long long> idsOf(const json& list) {
    std::set<long long> ids;
    for (const auto& element : list) {
        // Zero, negative and fractional numbers fall through both branches, and the set merges a
        // repeated id.
        if (element.is_number_integer() && element.get<long long>() > 0) ids.insert(element.get<long long>());
        else if (element.is_string())
            if (auto id = args::parseDecimal(element.get<std::string>())) ids.insert(*id);
    }
    return ids;
}

ApiReply recommend(const SampleCatalogue& catalogue, const ApiRequest& request) {
    const json& body = request.body;
    if (!body.is_null() && !body.is_object()) return ApiReply::badRequest();
    const json none = json::object();
    const json& params = body.is_object() ? body : none;

    std::set<long long> shelf;
    if (auto it = params.find("bigbookid"); it != params.end()) {
        if (!it->is_array()) return ApiReply::badRequest();
        shelf = idsOf(*it);
    }
    if (auto it = params.find("authorname"); it != params.end() && !it->is_array()) return ApiReply::badRequest();
    std::optional<std::string> subject;
    if (auto it = params.find("subjectname"); it != params.end()) {
        if (!it->is_string()) return ApiReply::badRequest();
        subject = it->get<std::string>();
    }
    // The mere presence of "authorname" selects the reader's form, even as an empty array.
    const bool readerForm = subject || params.contains("authorname");

    // The subjects asked for: the named one, or those of the shelf's comics.
    std::set<std::string> subjects;
    if (readerForm) {
        // An empty subject name leaves the set empty, so "subjectBigBooks" is sent as an empty
        // array.
        if (subject && !subject->empty()) subjects.insert(*subject);
    } else {
        // Ids the catalogue does not know add no subject.
        for (long long id : shelf)
            if (const SampleComic* c = catalogue.comic(id)) subjects.insert(c->keyword);
    }

    const std::string host = args::host(request);
    const auto popular = byPopularity(catalogue);
    json info = json::object();
    // A shelf whose elements were all skipped counts as empty here and gets no "subjectBigBooks"
    // key.
    if (readerForm || !shelf.empty()) {
        json subjectComics = json::array();
        for (const SampleComic* c : popular) {
            if (subjectComics.size() >= static_cast<std::size_t>(kMaxSubjectComics)) break;
            if (subjects.count(c->keyword) && !shelf.count(c->bigbookid)) subjectComics.push_back(entry(*c, host));
        }
        info["subjectBigBooks"] = std::move(subjectComics);
    }
    // Unlike the subject list, the top list may repeat comics of the shelf.
    json top = json::array();
    for (std::size_t i = 0; i < popular.size() && i < static_cast<std::size_t>(kTopComicCount); ++i)
        top.push_back(entry(*popular[i], host));
    info["topBigBooks"] = std::move(top);
    return ApiReply::ok(std::move(info));
}

}  // namespace

void installRecommendActions(ApiServer& server, const std::shared_ptr<CatalogueState>& state) {
    // The handler holds its own share of the state, which keeps it alive as long as the handler.
    server.registerPlainAction("gltj_v2", [state](const ApiRequest& request) { return recommend(state->catalogue(), request); });
}

}  // namespace apiserver
