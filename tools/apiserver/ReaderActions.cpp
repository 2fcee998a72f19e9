/*
 * Answers the reader's two questions, which pages a chapter has and what each picture holds, from
 * one comic-detail state. The list action finds the chapter and lets ReaderCatalogue build the
 * addresses; the picture route takes such an address apart again and checks it against the same
 * catalogue rules before it asks the store for bytes. Both handlers keep shared pointers to what
 * they use, so the state lives as long as they do.
 */
#include "tools/apiserver/ReaderActions.h"

#include <string_view>
#include <vector>

#include "tools/apiserver/ActionArgs.h"
#include "tools/apiserver/ApiServer.h"
#include "tools/apiserver/ComicDetailActions.h"
#include "tools/apiserver/ReaderCatalogue.h"

namespace apiserver {
namespace {

using nlohmann::json;

// Has to match the "images/page/" that ReaderCatalogue::pagePath writes, plus the leading slash of
// a request path. pagePicture cuts this length off without a check, relying on being routed by
// this prefix.
constexpr std::string_view kPagePrefix = "/images/page/";

// The station's page of a picture address "<book id>/<chapter id>/<n>.<extension>" (after the
// prefix), with the extension.
struct PageAddress {
    long long bookid = 0;
    long long partid = 0;
    long long pageNumber = 0;
    std::string extension;
};

// "200051/20005100002/3.jpg" gives 200051, 20005100002, 3 and "jpg". Empty pieces count as parts,
// so a trailing slash makes a fourth and the address is refused.
std::optional<PageAddress> parsePageAddress(std::string_view rest) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t slash; (slash = rest.find('/', start)) != std::string_view::npos; start = slash + 1)
        parts.emplace_back(rest.substr(start, slash - start));
    parts.emplace_back(rest.substr(start));
    if (parts.size() != 3) return std::nullopt;
    // The first dot ends the number, so "3.x.jpg" has the extension "x.jpg", which the caller's
    // comparison then turns down.
    const std::size_t dot = parts[2].find('.');
    if (dot == std::string::npos) return std::nullopt;
    auto bookid = args::parseDecimal(parts[0]);
    auto partid = args::parseDecimal(parts[1]);
    auto page = args::parseDecimal(parts[2].substr(0, dot));
    if (!bookid || !partid || !page) return std::nullopt;
    return PageAddress{*bookid, *partid, *page, parts[2].substr(dot + 1)};
}

ServerReply notFound() { return ServerReply::text("Not Found", 404); }

// The checks go from address to chapter to page to extension, and only then to the referer: a
// wrong address gets 404 even where the referer is missing too.
ServerReply pagePicture(const ComicDetailState& detail, PagePictureStore& store, const ApiRequest& request) {
    auto address = parsePageAddress(std::string_view(request.path).substr(kPagePrefix.size()));
    if (!address) return notFound();
    auto chapter = detail.chapterNow(address->bookid, address->partid);
    // The limit is the listed count, not the chapter's total, so pages left out of a short list
    // are not served either. The range is checked on the 64-bit number, before the cast to int
    // could change a huge value.
    if (!chapter || address->pageNumber < 1 || address->pageNumber > ReaderCatalogue::listedPageCount(detail.catalogue(), *chapter))
        return notFound();
    const int pageNumber = static_cast<int>(address->pageNumber);
    const SampleCatalogue& catalogue = detail.catalogue();
    const PagePicture picture = ReaderCatalogue::pictureOf(catalogue, *chapter, pageNumber);
    // The HTML page is not marked as PNG, so it is reached under ".jpg".
    if (address->extension != (picture.png ? "png" : "jpg")) return notFound();

    // A true answer means the catalogue knows the station, which is why it is used below without a
    // test. The header must equal the listed address in full.
    if (ReaderCatalogue::checksReferer(catalogue, address->bookid)) {
        auto station = catalogue.station(address->bookid);
        if (request.header("referer") != ReaderCatalogue::chapterAddress(*chapter, station->sourceIndex))
            return ServerReply::text("Forbidden", 403);
    }
    ServerReply reply;
    if (picture.html) {
        // A station's error page, delivered as if it were the picture.
        reply.body = "<!DOCTYPE html><html><head><title>页面不存在</title></head><body><h1>404</h1>"
                     "<p>您访问的页面不存在</p></body></html>";
        reply.contentType = "text/html; charset=utf-8";
    } else {
        auto bytes = store.picture(picture, pageNumber);
        if (!bytes) return ServerReply::text("Internal Server Error", 500);
        reply.body = *bytes;
        reply.contentType = picture.png ? "image/png" : "image/jpeg";
    }
    // The delay is only noted in the reply; nothing waits here. Refusals have returned earlier and
    // carry none. With no late station the empty optional equals no book id.
    if (ReaderCatalogue::lateStation(catalogue) == address->bookid) reply.delaySeconds = ReaderCatalogue::kLateSeconds;
    return reply;
}

}  // namespace

std::shared_ptr<PagePictureStore> installReaderActions(ApiServer& server, const std::shared_ptr<ComicDetailState>& detail) {
    // Shared between the picture route and the caller, so it outlives whichever lets go first.
    auto store = std::make_shared<PagePictureStore>();

    registerHeldAction(server, ActionKind::Sealed, "comicsread_v3", detail, [detail](const ApiRequest& request) {
        // The version ("partVersion" from the reader, "partversion" from the download engine) and
        // the chapter's address ("parturl") are accepted and change nothing: every version of a
        // chapter shows the same pages.
        auto bookid = args::decimal(request, "bookid");
        auto partid = args::decimal(request, "partid");
        if (!bookid || !partid) return ApiReply::badRequest();
        auto chapter = detail->chapterNow(*bookid, *partid);
        if (!chapter) return ApiReply::ok(json::array());
        return ApiReply::ok(ReaderCatalogue::pageList(detail->catalogue(), *chapter, args::host(request)));
    });

    server.actions().addRoutePrefix("GET", std::string(kPagePrefix), [detail, store](const ApiRequest& request) {
        return pagePicture(*detail, *store, request);
    });
    return store;
}

}  // namespace apiserver
