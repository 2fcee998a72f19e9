#include "tools/apiserver/LaunchActions.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "tools/apiserver/ActionArgs.h"
#include "tools/apiserver/ApiServer.h"
#include "tools/apiserver/CatalogueState.h"
#include "tools/apiserver/ClassifyActions.h"
#include "tools/apiserver/ComicListActions.h"
#include "tools/apiserver/PngWriter.h"
#include "tools/apiserver/SampleCatalogue.h"

namespace apiserver {

using nlohmann::json;

std::string generatedAdvertisementPng(long long seed, int width, int height) {
    if (width <= 0 || height <= 0) return {};
    const std::uint8_t a[3] = {static_cast<std::uint8_t>(60 + seed * 37 % 160), static_cast<std::uint8_t>(90 + seed * 53 % 120),
                               static_cast<std::uint8_t>(140 + seed * 11 % 100)};
    const std::uint8_t b[3] = {161, 199, 24};
    std::vector<std::uint8_t> rgb;
    rgb.reserve(static_cast<std::size_t>(height) * static_cast<std::size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        const bool band = y > height * 2 / 5 && y < height * 3 / 5;
        for (int x = 0; x < width; ++x) {
            const double t = (static_cast<double>(x) / width + static_cast<double>(y) / height) / 2;
            for (int c = 0; c < 3; ++c) {
                double v = a[c] * (1 - t) + b[c] * t;
                if (band) v = v * 0.3 + 255 * 0.7;
                rgb.push_back(static_cast<std::uint8_t>(v));
            }
        }
    }
    return encodePngRgb(width, height, rgb);
}

void installLaunchActions(ApiServer& server, const std::shared_ptr<CatalogueState>& state) {
    // The hot list: comics in catalogue order, one page of "pagesize" (20 by default), narrowed by
    // the classification filters (ClassifyActions.h). With "special", the comics of that ranking,
    // special or book list instead.
    installClassifyActions(server);
    server.registerSealedAction("comicsfilterlist_v2", [state](const ApiRequest& request) {
        if (args::text(request, "special")) return specialComicsPage(state->catalogue(), request);
        return filteredComicsPage(state->catalogue(), request);
    });

    // The advertisement pictures of every group, at the sizes the entries give.
    for (const auto& group : SampleCatalogue::advertisementGroupIds()) {
        for (const auto& entry : state->catalogue().advertisementGroup(group, "2")) {
            const std::string path = "/" + entry.value("imageurl", std::string());
            const long long id = entry.value("id", 0LL);
            // An entry without a size (a recommendation card may come so) is drawn at the usual one.
            const int listedWidth = entry.value("width", 0), listedHeight = entry.value("height", 0);
            const bool sized = listedWidth > 0 && listedHeight > 0;
            const int width = std::min(sized ? listedWidth : 320, 640) / 2;
            const int height = std::min(sized ? listedHeight : 160, 960) / 2;
            server.actions().addRoute("GET", path, [id, width, height](const ApiRequest&) {
                ServerReply reply;
                reply.body = generatedAdvertisementPng(id, width, height);
                reply.contentType = "image/png";
                return reply;
            });
        }
    }
}

}  // namespace apiserver
