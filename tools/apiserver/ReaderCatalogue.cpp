/*
 * Works out the special comics, stations and pages from the catalogue and the fixed indexes below,
 * keeping no state of its own. pictureOf decides what a page shows; pagePath takes the extension
 * from it, and pageList joins paths, referers and page ids into the list. The picture route asks
 * these same functions, so a rule changed here changes the list and the served pictures together.
 */
#include "tools/apiserver/ReaderCatalogue.h"

#include <algorithm>

namespace apiserver {
namespace {

using nlohmann::json;

constexpr long long kStripIndexEnding = 4;      // comic indexes 4, 14, 24, …
// Must itself be a strip index: sizeType turns other comics away before it compares with this.
constexpr long long kTextSizeTypeIndex = 14;    // the second strip comic
// Comic indexes count from 0, while the chapter and page numbers below count from 1.
constexpr long long kHtmlComicIndex = 5;
constexpr int kHtmlChapter = 2;
constexpr int kHtmlPageNumber = 3;
constexpr long long kLateComicIndex = 2;
constexpr int kLongStripChapter = 1;
constexpr int kLongStripPageNumber = 2;

// Comic 10005 has index 4. An id below the first comic's gives a negative index, which stripIndex
// refuses.
long long indexOf(long long bigbookid) { return bigbookid - SampleCatalogue::kFirstComicId; }

bool stripIndex(long long index) { return index >= 0 && index % 10 == kStripIndexEnding; }

// The first station's book of the comic at `index`, when the catalogue has that comic.
std::optional<long long> firstStationOf(const SampleCatalogue& catalogue, long long index) {
    const SampleComic* comic = catalogue.comic(SampleCatalogue::kFirstComicId + index);
    if (!comic || comic->bookIds.empty()) return std::nullopt;
    return comic->bookIds.front();
}

// Chapter 2 of book 200051 becomes 20005100002. The five digits keep books apart while chapter
// numbers stay below 100000. The result must equal the partid the catalogue gives that chapter,
// since isPage compares the two.
long long chapterId(long long bookid, int partnumber) { return bookid * 100000 + partnumber; }

// An empty `page` matches nothing, so a catalogue too small for a special page serves ordinary
// ones throughout.
bool isPage(const SampleChapter& chapter, int pageNumber, const std::optional<ReaderPageRef>& page) {
    return page && page->bookid == chapter.bookid && page->partid == chapter.partid && page->pageNumber == pageNumber;
}

}  // namespace

std::vector<long long> ReaderCatalogue::stripComics(const SampleCatalogue& catalogue) {
    std::vector<long long> ids;
    for (const auto& comic : catalogue.comics())
        if (stripIndex(indexOf(comic.bigbookid))) ids.push_back(comic.bigbookid);
    return ids;
}

// The lookup comes first because the index rule alone would also accept ids past the last comic.
bool ReaderCatalogue::isStripComic(const SampleCatalogue& catalogue, long long bigbookid) {
    return catalogue.comic(bigbookid) && stripIndex(indexOf(bigbookid));
}

// Goes from the station's book to its comic, so every station of a strip comic carries the number,
// not just the first.
std::optional<json> ReaderCatalogue::sizeType(const SampleCatalogue& catalogue, long long bookid) {
    auto station = catalogue.station(bookid);
    if (!station || !isStripComic(catalogue, station->bigbookid)) return std::nullopt;
    // One comic's list carries the number as text, as the server has sent it for some comics.
    if (indexOf(station->bigbookid) == kTextSizeTypeIndex) return json(std::to_string(kStripSizeType));
    return json(kStripSizeType);
}

std::optional<ReaderPageRef> ReaderCatalogue::longStripPage(const SampleCatalogue& catalogue) {
    auto strips = stripComics(catalogue);
    if (strips.empty()) return std::nullopt;
    auto book = firstStationOf(catalogue, indexOf(strips.front()));
    if (!book) return std::nullopt;
    return ReaderPageRef{*book, chapterId(*book, kLongStripChapter), kLongStripPageNumber};
}

std::optional<ReaderPageRef> ReaderCatalogue::htmlPage(const SampleCatalogue& catalogue) {
    auto book = firstStationOf(catalogue, kHtmlComicIndex);
    if (!book) return std::nullopt;
    return ReaderPageRef{*book, chapterId(*book, kHtmlChapter), kHtmlPageNumber};
}

std::optional<long long> ReaderCatalogue::lateStation(const SampleCatalogue& catalogue) {
    return firstStationOf(catalogue, kLateComicIndex);
}

std::vector<long long> ReaderCatalogue::refererStations(const SampleCatalogue& catalogue) {
    std::vector<long long> ids;
    for (const auto& comic : catalogue.comics())
        if (comic.bookIds.size() > 1) ids.push_back(comic.bookIds[1]);
    return ids;
}

// sourceIndex counts from 0, so 1 is the second station. This has to pick the same books as
// refererStations, which reads them from bookIds[1].
bool ReaderCatalogue::checksReferer(const SampleCatalogue& catalogue, long long bookid) {
    auto station = catalogue.station(bookid);
    if (!station || station->sourceIndex != 1) return false;
    const SampleComic* comic = catalogue.comic(station->bigbookid);
    return comic && comic->bookIds.size() > 1;
}

// With shortListEvery 5, chapter 10 of 30 pages lists 28, and chapter 5 of 2 pages still lists 1.
// Zero or less turns short lists off, and is tested first so that the remainder never divides by
// zero.
int ReaderCatalogue::listedPageCount(const SampleCatalogue& catalogue, const SampleChapter& chapter) {
    const int every = catalogue.shape().shortListEvery;
    if (every <= 0 || chapter.partnumber % every != 0) return chapter.totalpage;
    return std::max(1, chapter.totalpage - kShortListMissing);
}

// The HTML page is tested first, so it wins over the other rules. In a strip comic the spread rule
// does not apply; elsewhere page 7 is a plain page and page 8 a spread. Grain is set on a copy,
// for these JPEG pages alone.
PagePicture ReaderCatalogue::pictureOf(const SampleCatalogue& catalogue, const SampleChapter& chapter, int pageNumber) {
    if (isPage(chapter, pageNumber, htmlPage(catalogue))) return kHtml;
    auto station = catalogue.station(chapter.bookid);
    if (station && isStripComic(catalogue, station->bigbookid)) {
        return isPage(chapter, pageNumber, longStripPage(catalogue)) ? kLongStrip : kStrip;
    }
    PagePicture picture = pageNumber % kSpreadEvery == 0 ? kSpread : kPage;
    picture.grainy = catalogue.shape().grainyPictures;
    return picture;
}

// The extension comes from pictureOf, which the picture route also consults, so a listed address
// is not refused for its ending. There is no leading slash.
std::string ReaderCatalogue::pagePath(const SampleCatalogue& catalogue, const SampleChapter& chapter, int pageNumber) {
    const bool png = pictureOf(catalogue, chapter, pageNumber).png;
    return "images/page/" + std::to_string(chapter.bookid) + "/" + std::to_string(chapter.partid) + "/" +
           std::to_string(pageNumber) + (png ? ".png" : ".jpg");
}

// Page 3 of chapter 20005100002 is "20005100002003". Three digits are left for the page: page 1000
// would take the form of the next chapter's page 0.
std::string ReaderCatalogue::pageid(const SampleChapter& chapter, int pageNumber) {
    return std::to_string(chapter.partid * 1000 + pageNumber);
}

// Index 1 gives "source2", and the path holds the chapter's number, not its partid. The list hands
// this text out and the picture route compares the header with it, so both need the same
// sourceIndex.
std::string ReaderCatalogue::chapterAddress(const SampleChapter& chapter, int sourceIndex) {
    return "http://source" + std::to_string(sourceIndex + 1) + ".example/" + std::to_string(chapter.bookid) + "/" +
           std::to_string(chapter.partnumber) + ".html";
}

// An unknown station gives an empty array. The referer belongs to the chapter, so it is built once
// and repeated for each page.
json ReaderCatalogue::pageList(const SampleCatalogue& catalogue, const SampleChapter& chapter, const std::string& host) {
    json pages = json::array();
    auto station = catalogue.station(chapter.bookid);
    if (!station) return pages;
    const std::string referer = chapterAddress(chapter, station->sourceIndex);
    const int count = listedPageCount(catalogue, chapter);
    for (int n = 1; n <= count; ++n) {
        pages.push_back(json{{"imgurl", SampleCatalogue::absoluteUrl(host, pagePath(catalogue, chapter, n))},
                             {"referer", referer},
                             {"pageid", pageid(chapter, n)}});
    }
    return pages;
}

}  // namespace apiserver
