#pragma once
// The comic-detail actions of the stand-in server, over the sample catalogue:
//   "comicsdetail_v2"     (sealed)  {"bigbookid"} → {"comicsdetail": [comic]}
//   "bigbooksource_v3"    (sealed)  {"bigbookid"} → {"comicssource": [station...]}, or an empty info
//                                   for a comic the server does not know
//   "comicsdetail"        (plain GET) bookid → {"comicsdetail": [station book]}
//   "partlistbybook_v3"   (sealed)  {"bookid"} → {"partVersion", "bookPartList": [chapter...]} and
//                                   "sizetype" 4 for strip comics (ReaderCatalogue),
//                                   newest chapter first
//   "communitysectioncollect" (plain) {"userid", "communitysectionid", "type": "0" join / "1" leave}
//   "comicsupdateinfo_sb" (plain)   body [{"bookid", "updatetime"}...] → {"books": [...]}
// and the generated cover pictures at "/images/cover/<comic id>.png"; the reader's actions
// (ReaderActions.h) come with them.
//
// Every catalogue installation installs them too; a test that wants the state installs them again
// over the catalogue's state:
//     auto detail = apiserver::installComicDetailActions(server, apiserver::installCatalogueActions(server));
//     detail->publishChapters(200001, 3, "2026-03-15 08:00:00");
#include <memory>
#include <string>

#include "tools/apiserver/ActionRegistry.h"
#include "tools/apiserver/CatalogueState.h"
#include "tools/apiserver/ComicDetailState.h"

namespace apiserver {

class ApiServer;

std::shared_ptr<ComicDetailState> installComicDetailActions(ApiServer& server,
                                                            const std::shared_ptr<CatalogueState>& state);

// Registers an action whose requests wait while a test holds them (ComicDetailState::holdAction).
void registerHeldAction(ApiServer& server, ActionKind kind, const std::string& action,
                        const std::shared_ptr<ComicDetailState>& detail, ActionHandler handler);

}  // namespace apiserver
