#pragma once
// What the stand-in server serves to the reader and the download engine on top of the sample
// catalogue: the page lists of the chapters ("comicsread_v3") and the page pictures they name, and
// which comics, stations, chapters and pages behave in a special way. "Comic index i" is the
// catalogue's comic i (id SampleCatalogue::kFirstComicId + i); everything follows from the
// catalogue's shape, so the same shape always serves the same pages. With the default shape:
//
//   Strip comics       comics whose index ends in 4 (10005, 10015, 10025, 10035): their chapter
//                      lists carry "sizetype" 4, the one of comic 10015 (index 14) as the
//                      text "4"; their pages are PNG strips of 750 × 2400.
//   Long strip page    page 2 of chapter 1 of the first strip comic's first station (book 200041):
//                      a PNG strip of 800 × 20,000.
//   Other comics       JPEG pages of 750 × 1100; every fourth page (4, 8, …) is a spread of
//                      1500 × 1000.
//   Short page lists   every fifth chapter (5, 10, …) lists 2 pages fewer than its "totalpage"
//                      (at least 1), as a station sometimes loses pages (the shape's
//                      shortListEvery).
//   HTML page          page 3 of chapter 2 of comic index 5's first station (book 200051) answers
//                      200 with an HTML body instead of a picture.
//   Late station       comic index 2's first station (book 200021): its pictures come 1.5 s late.
//   Referer stations   the second station of every comic with several stations (books 200012,
//                      200042, …) answers 403 to a picture request without the "Referer" its page
//                      list gives.
//
// Page pictures live at "images/page/<book id>/<chapter id>/<page number>.jpg" (".png" for strips);
// each shows its page number (PagePainter). The page id of page n of a chapter is the chapter id ×
// 1000 + n, in decimal. The referer of a page is its chapter's address at the source station, the
// "sourceparturl" of the chapter list.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/apiserver/SampleCatalogue.h"

namespace apiserver {

// What a page's address serves.
struct PagePicture {
    int width = 0;
    int height = 0;
    bool png = false;   // strips are PNG, pages JPEG
    bool html = false;  // the HTML page: no picture at all
    bool grainy = false;  // a JPEG with fine grain (CatalogueShape::grainyPictures)
    bool operator==(const PagePicture&) const = default;
};

// One page of one chapter of one station.
struct ReaderPageRef {
    long long bookid = 0;
    long long partid = 0;
    int pageNumber = 0;  // 1-based
};

class ReaderCatalogue {
public:
    static constexpr int kStripSizeType = 4;
    static constexpr double kLateSeconds = 1.5;
    static constexpr int kShortListMissing = 2;  // short lists hold that many fewer
    static constexpr int kSpreadEvery = 4;       // pages 4, 8, … of page comics are spreads
    static constexpr PagePicture kPage{750, 1100, false, false};
    static constexpr PagePicture kSpread{1500, 1000, false, false};
    static constexpr PagePicture kStrip{750, 2400, true, false};
    static constexpr PagePicture kLongStrip{800, 20000, true, false};
    static constexpr PagePicture kHtml{0, 0, false, true};

    // Strip comics of the catalogue, and whether a comic is one.
    static std::vector<long long> stripComics(const SampleCatalogue& catalogue);
    static bool isStripComic(const SampleCatalogue& catalogue, long long bigbookid);
    // The "sizetype" of a station's chapter list: 4 (or "4") for strip comics, nothing otherwise.
    static std::optional<nlohmann::json> sizeType(const SampleCatalogue& catalogue, long long bookid);

    // The special pages and stations (nothing when the shape has too few comics for them).
    static std::optional<ReaderPageRef> longStripPage(const SampleCatalogue& catalogue);
    static std::optional<ReaderPageRef> htmlPage(const SampleCatalogue& catalogue);
    static std::optional<long long> lateStation(const SampleCatalogue& catalogue);
    // Stations whose pictures need the listed "Referer".
    static std::vector<long long> refererStations(const SampleCatalogue& catalogue);
    static bool checksReferer(const SampleCatalogue& catalogue, long long bookid);

    // How many pages the chapter's page list holds.
    static int listedPageCount(const SampleCatalogue& catalogue, const SampleChapter& chapter);
    // What page `pageNumber` (1-based, at most listedPageCount) of the chapter shows.
    static PagePicture pictureOf(const SampleCatalogue& catalogue, const SampleChapter& chapter, int pageNumber);
    // "images/page/<book id>/<chapter id>/<n>.jpg" (or ".png").
    static std::string pagePath(const SampleCatalogue& catalogue, const SampleChapter& chapter, int pageNumber);
    static std::string pageid(const SampleChapter& chapter, int pageNumber);
    // The chapter's address at its source station ("http://source2.example/200012/3.html").
    static std::string chapterAddress(const SampleChapter& chapter, int sourceIndex);
    // The page list of "comicsread_v3": one {"imgurl", "referer", "pageid"} per listed page, with
    // absolute picture addresses on `host`.
    static nlohmann::json pageList(const SampleCatalogue& catalogue, const SampleChapter& chapter, const std::string& host);
};

}  // namespace apiserver
