#pragma once
// The catalogue's actions on the stand-in server: advertisement groups and click logs, shelf
// synchronisation, the comic detail (ComicDetailActions.h), the community (topic lists, topics,
// replies, praise, reports, moderation, rights, the comic and author search), bullet comments and
// sticker packs, the comic lists (ComicListActions.h), the recommended comics (RecommendActions.h)
// and the search helpers (SearchActions.h). Replies have the shapes the application reads; picture
// and archive addresses are absolute for the host the client used.
//
// Every ApiServer installs them over the default catalogue when it is made. Installing again (to
// hold the state in a test, or for a catalogue of another shape) replaces every catalogue action,
// so that all of them share the new state:
//     auto state = apiserver::installCatalogueActions(server);   // then state->... in tests
#include <memory>

#include "tools/apiserver/CatalogueState.h"
#include "tools/apiserver/SampleCatalogue.h"

namespace apiserver {

class ApiServer;
struct ApiRequest;

// Registers every catalogue action on the server over a new catalogue of that shape; returns the
// state the actions share.
std::shared_ptr<CatalogueState> installCatalogueActions(ApiServer& server, CatalogueShape shape = {});

// The parts, each registering its own actions over the shared state.
void installAdvertisementActions(ApiServer& server, const std::shared_ptr<CatalogueState>& state);
void installShelfActions(ApiServer& server, const std::shared_ptr<CatalogueState>& state);
void installCommunityActions(ApiServer& server, const std::shared_ptr<CatalogueState>& state);
// The picture upload service, "adddiscuss_v2" and the topics' pictures.
void installCommunityPostActions(ApiServer& server, const std::shared_ptr<CatalogueState>& state);
void installDanmakuAndStickerActions(ApiServer& server, const std::shared_ptr<CatalogueState>& state);
// The sign-in SDK's authorisation ("POST /sdk/authorize") and "userlogin", over the accounts file
// of the server's data folder (AccountStore.h).
void installAccountActions(ApiServer& server, const std::shared_ptr<CatalogueState>& state);

}  // namespace apiserver
