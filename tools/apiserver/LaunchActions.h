#pragma once
// What the application asks for at start-up beyond the catalogue's own actions: the hot-comic list
// "comicsfilterlist_v2" (sealed; with "special" a comic list's page, ComicListActions.h) and the
// advertisement pictures at "/images/ad/<group>/<id>.png", generated on request.
#include <memory>
#include <string>

namespace apiserver {

class ApiServer;
class CatalogueState;

void installLaunchActions(ApiServer& server, const std::shared_ptr<CatalogueState>& state);

// A generated advertisement picture: a diagonal two-colour gradient chosen by the seed, with a
// light band across the middle. PNG bytes.
std::string generatedAdvertisementPng(long long seed, int width, int height);

}  // namespace apiserver
