#pragma once
// The reader's actions of the stand-in server, over the comic-detail state (see ReaderCatalogue
// for which comics, chapters and pages behave how):
//   "comicsread_v3"   (sealed)  {"bookid", "partid"} as decimal numbers or decimal texts, and the
//                               optional "parturl" and "partVersion" (the reader) or "partversion"
//                               (the download engine), which change nothing → the chapter's page
//                               list [{"imgurl", "referer", "pageid"}...]; an empty list for a
//                               chapter the station does not list; 400 "参数错误" for ids that are
//                               no decimal numbers. Held like the detail actions while a test holds it.
//   GET "/images/page/<book id>/<chapter id>/<n>.jpg|.png"
//                               the page picture (404 for a page no list names, or the wrong
//                               extension); 403 at a referer station without the listed "Referer";
//                               an HTML body for the HTML page; 1.5 s late at the late station.
// Installed with the comic-detail actions.
#include <memory>

#include "tools/apiserver/ComicDetailState.h"
#include "tools/apiserver/PagePictureStore.h"

namespace apiserver {

class ApiServer;

// Installs the actions over `detail`; the store of pictures it serves from is answered.
std::shared_ptr<PagePictureStore> installReaderActions(ApiServer& server, const std::shared_ptr<ComicDetailState>& detail);

}  // namespace apiserver
