#pragma once
// The stand-in server's comic lists, over the sample catalogue's lists (SampleLists.h):
//   "recommendspecial_sb" (plain GET)  "retype" 1 rankings, 2 specials, 3 book lists →
//                                      {"specials": [{"specialid", "name", "coverurl", "description",
//                                      "position"}...]} in position order; another kind lists none
//   "specialdesc"         (plain GET)  "specialid" → {"specialdescription": [block...]}, each block
//                                      {"title", "description", "coverurl", "targetmethod",
//                                      "targetargument"}; an unknown list has none
//   "searchbookauthor"    (plain GET)  "name", "pindex" from 0, "psize" (20, at most 100) →
//                                      {"data": {"totalcount", "items": [search row...]}}: the comics
//                                      whose title or author holds the name, in catalogue order; a
//                                      name refused as SearchActions.h says answers 400
//   "comicsfilterlist_v2" with "special" (the hot list's action, LaunchActions.h): a page of that
//                                      list's comics (specialComicsPage); without it, a page of the
//                                      comics the classification filters let through
//                                      (filteredComicsPage)
// and the lists' generated pictures under "/images/special/<id>/".
//
// A list or search parameter that is present but is no decimal number, or a page out of range,
// answers 400 "参数错误".
#include <memory>

#include "tools/apiserver/ApiReply.h"

namespace apiserver {

class ApiServer;
class CatalogueState;
class SampleCatalogue;
struct ApiRequest;

void installComicListActions(ApiServer& server, const std::shared_ptr<CatalogueState>& state);

// "comicsfilterlist_v2" for a request carrying "special": {"comicsList": [catalogue row...]}, one
// page by "pageno" (from 1) and "pagesize" (20, at most 100); an unknown list has no rows.
ApiReply specialComicsPage(const SampleCatalogue& catalogue, const ApiRequest& request);
// "comicsfilterlist_v2" without "special": {"comicsList": [catalogue row...]}, the comics that
// pass the classification filters (ComicFilter, ClassifyActions.h) in catalogue order, one page by
// "pageno" and "pagesize".
ApiReply filteredComicsPage(const SampleCatalogue& catalogue, const ApiRequest& request);

}  // namespace apiserver
