/*
 * Answers requests for comic lists, list pages and title or author searches from the sample
 * catalogue. A handler first reads its parameters and answers 400 when one is unusable, then walks
 * the catalogue in order, cuts out the requested page and shapes each row with a helper. The two
 * page functions stand apart from the registered handlers and take the catalogue directly.
 * Installation also walks the lists once to give each cover and block picture its own route. The
 * handlers share ownership of the state, so it lives as long as they do.
 */
#include "tools/apiserver/ComicListActions.h"

#include <string>
#include <vector>

#include "tools/apiserver/ActionArgs.h"
#include "tools/apiserver/ApiServer.h"
#include "tools/apiserver/CatalogueState.h"
#include "tools/apiserver/ClassifyActions.h"
#include "tools/apiserver/LaunchActions.h"
#include "tools/apiserver/SampleCatalogue.h"
#include "tools/apiserver/SearchActions.h"

namespace apiserver {
namespace {

using nlohmann::json;

// A comic as comic lists give it: every key the list screens and the list pages read. The
// popularity comes as text, the state as 1 while the comic runs and 0 once it is finished.
json catalogueRow(const SampleCatalogue& catalogue, const SampleComic& c, const std::string& host) {
    // The keyword goes out under both "key_name" and "subject_name", and the reader number is
    // derived from the views: 1200 views give 3600 readers.
    return json{{"bigbook_id", c.bigbookid},
                {"bigbook_name", c.name},
                {"bigbook_author", c.author},
                {"coverurl", SampleCatalogue::absoluteUrl(host, c.coverPath)},
                {"bigbookview", std::to_string(c.bigbookview)},
                {"progresstype", c.progresstype == 1 ? 0 : 1},
                {"lastpartname", catalogue.lastPartNameOf(c)},
                {"readernum", c.bigbookview * 3},
                {"key_name", c.keyword},
                {"subject_name", c.keyword}};
}

// A comic as searches give it: its id under "id" and no "bigbook_id".
json searchRow(const SampleComic& c, const std::string& host) {
    // The popularity stays a number here, while catalogueRow sends it as text, so the two rows
    // cannot stand in for each other.
    return json{{"id", c.bigbookid},
                {"name", c.name},
                {"author", c.author},
                {"coverurl", SampleCatalogue::absoluteUrl(host, c.coverPath)},
                {"bigbookview", c.bigbookview},
                {"progresstype", c.progresstype == 1 ? 0 : 1}};
}

json card(const SampleComicList& list, const std::string& host) {
    // Stored picture paths are relative; the host of the current request completes them, so the
    // client loads pictures from the address it already uses.
    return json{{"specialid", list.specialid},
                {"name", list.name},
                {"coverurl", SampleCatalogue::absoluteUrl(host, list.cover.path)},
                {"description", list.description},
                {"position", list.position}};
}

json blockEntry(const SampleContentBlock& block, const std::string& host) {
    return json{{"title", block.title},
                {"description", block.description},
                {"coverurl", SampleCatalogue::absoluteUrl(host, block.picture.path)},
                {"targetmethod", block.targetmethod},
                {"targetargument", block.targetargument}};
}

// The seed and size are copied into the handler, so it keeps no reference to the picture entry.
// The bytes are generated anew for each request and not stored.
void addPictureRoute(ApiServer& server, const SamplePicture& picture, long long seed) {
    const int width = picture.width, height = picture.height;
    server.actions().addRoute("GET", "/" + picture.path, [seed, width, height](const ApiRequest&) {
        ServerReply reply;
        reply.body = generatedAdvertisementPng(seed, width, height);
        reply.contentType = "image/png";
        return reply;
    });
}

}  // namespace

ApiReply filteredComicsPage(const SampleCatalogue& catalogue, const ApiRequest& request) {
    auto page = args::page(request, {});
    auto filter = ComicFilter::of(request);
    if (!page || !filter) return ApiReply::badRequest();
    const std::string host = args::host(request);
    const auto& comics = catalogue.comics();
    json rows = json::array();
    std::size_t matched = 0;
    for (std::size_t i = 0; i < comics.size() && rows.size() < static_cast<std::size_t>(page->size); ++i) {
        // The order of the conditions matters: matched grows only for comics that pass the filter.
        // With firstIndex 20 the first 20 matches are passed over and the 21st becomes the first
        // row.
        if (!filter->matches(comics[i], i) || matched++ < page->firstIndex) continue;
        rows.push_back(catalogueRow(catalogue, comics[i], host));
    }
    // The walk stops once the page is full, so matched is no total and none is sent.
    return ApiReply::ok(json{{"comicsList", rows}});
}

ApiReply specialComicsPage(const SampleCatalogue& catalogue, const ApiRequest& request) {
    auto special = args::decimal(request, "special");
    // Unlike an unknown list, which answers with no rows, a missing or unreadable "special" is an
    // error.
    if (!special) return ApiReply::badRequest();
    auto page = args::page(request, {});
    if (!page) return ApiReply::badRequest();
    const std::string host = args::host(request);
    json rows = json::array();
    if (const SampleComicList* list = catalogue.lists().find(*special)) {
        const auto& ids = list->comicIds;
        // firstIndex counts places in the list's ids, so a page past the end skips the loop and
        // gives an empty array.
        for (std::size_t i = page->firstIndex; i < ids.size() && rows.size() < static_cast<std::size_t>(page->size); ++i)
            if (const SampleComic* comic = catalogue.comic(ids[i])) rows.push_back(catalogueRow(catalogue, *comic, host));
    }
    return ApiReply::ok(json{{"comicsList", rows}});
}

void installComicListActions(ApiServer& server, const std::shared_ptr<CatalogueState>& state) {
    // The cards of one kind of list.
    server.registerPlainAction("recommendspecial_sb", [state](const ApiRequest& request) {
        auto retype = args::decimal(request, "retype");
        // Without a kind there is no sensible default list, so the parameter is required.
        if (!retype) return ApiReply::badRequest();
        const std::string host = args::host(request);
        json specials = json::array();
        for (const SampleComicList* list : state->catalogue().lists().ofKind(static_cast<int>(*retype)))
            specials.push_back(card(*list, host));
        return ApiReply::ok(json{{"specials", specials}});
    });

    // The content blocks of one list's page.
    server.registerPlainAction("specialdesc", [state](const ApiRequest& request) {
        auto specialid = args::decimal(request, "specialid");
        if (!specialid) return ApiReply::badRequest();
        const std::string host = args::host(request);
        json blocks = json::array();
        // An unknown id leaves the blocks empty and still answers successfully.
        if (const SampleComicList* list = state->catalogue().lists().find(*specialid))
            for (const auto& block : list->blocks) blocks.push_back(blockEntry(block, host));
        return ApiReply::ok(json{{"specialdescription", blocks}});
    });

    // Comics by a word of their title or their author's name.
    server.registerPlainAction("searchbookauthor", [state](const ApiRequest& request) {
        const auto word = searchWord(request);
        if (!word) return ApiReply::badRequest();
        const std::string& name = *word;
        // Pages count from 0 here, under their own key names, unlike the default paging of the two
        // functions above.
        auto page = args::page(request, {.numberKey = "pindex", .sizeKey = "psize", .firstNumber = 0});
        if (!page) return ApiReply::badRequest();
        const std::string host = args::host(request);
        // All matches are gathered before paging because "totalcount" covers every page: with 45
        // matches, a firstIndex of 40 and a size of 20, the reply holds 5 items and a total of 45.
        std::vector<const SampleComic*> found;
        // The comparison is by bytes, so it is case-sensitive, and a comic matching in both title
        // and author is still added once.
        for (const auto& comic : state->catalogue().comics())
            if (comic.name.find(name) != std::string::npos || comic.author.find(name) != std::string::npos)
                found.push_back(&comic);
        json items = json::array();
        for (std::size_t i = page->firstIndex; i < found.size() && items.size() < static_cast<std::size_t>(page->size); ++i)
            items.push_back(searchRow(*found[i], host));
        return ApiReply::ok(json{{"data", json{{"totalcount", found.size()}, {"items", items}}}});
    });

    // Each picture is generated on request, seeded by its list and place.
    for (const auto& list : state->catalogue().lists().all()) {
        // List 3 seeds its cover with 30 and its blocks with 31, 32 and so on. Seeds stay distinct
        // between lists while a list has at most nine blocks; a tenth would reach 40, the cover
        // seed of list 4.
        addPictureRoute(server, list.cover, list.specialid * 10);
        for (std::size_t b = 0; b < list.blocks.size(); ++b)
            addPictureRoute(server, list.blocks[b].picture, list.specialid * 10 + static_cast<long long>(b) + 1);
    }
}

}  // namespace apiserver
