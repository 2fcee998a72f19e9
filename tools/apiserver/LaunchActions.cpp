#include "tools/apiserver/LaunchActions.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "tools/apiserver/ActionArgs.h"
#include "tools/apiserver/ApiServer.h"
#include "tools/apiserver/CatalogueState.h"
#include "tools/apiserver/SampleCatalogue.h"

namespace apiserver {
namespace {

using nlohmann::json;

void putBigEndian(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xff));
}

void putChunk(std::string& out, const char* type, const std::string& data) {
    putBigEndian(out, static_cast<std::uint32_t>(data.size()));
    std::string body(type, 4);
    body += data;
    out += body;
    putBigEndian(out, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                                        static_cast<uInt>(body.size()))));
}

}  // namespace

std::string generatedAdvertisementPng(long long seed, int width, int height) {
    if (width <= 0 || height <= 0) return {};
    const std::uint8_t a[3] = {static_cast<std::uint8_t>(60 + seed * 37 % 160), static_cast<std::uint8_t>(90 + seed * 53 % 120),
                               static_cast<std::uint8_t>(140 + seed * 11 % 100)};
    const std::uint8_t b[3] = {static_cast<std::uint8_t>(161), static_cast<std::uint8_t>(199), static_cast<std::uint8_t>(24)};
    std::string raw;
    raw.reserve(static_cast<std::size_t>(height) * (static_cast<std::size_t>(width) * 3 + 1));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);  // no filter
        const bool band = y > height * 2 / 5 && y < height * 3 / 5;
        for (int x = 0; x < width; ++x) {
            const double t = (static_cast<double>(x) / width + static_cast<double>(y) / height) / 2;
            for (int c = 0; c < 3; ++c) {
                double v = a[c] * (1 - t) + b[c] * t;
                if (band) v = v * 0.3 + 255 * 0.7;
                raw.push_back(static_cast<char>(static_cast<std::uint8_t>(v)));
            }
        }
    }
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                  static_cast<uLong>(raw.size()), 6) != Z_OK)
        return {};
    packed.resize(size);

    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    putBigEndian(header, static_cast<std::uint32_t>(width));
    putBigEndian(header, static_cast<std::uint32_t>(height));
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB
    putChunk(png, "IHDR", header);
    putChunk(png, "IDAT", packed);
    putChunk(png, "IEND", {});
    return png;
}

void installLaunchActions(ApiServer& server, const std::shared_ptr<CatalogueState>& state) {
    // The hot list: comics in catalogue order, one page of "pagesize" (20 by default).
    server.registerSealedAction("comicsfilterlist_v2", [state](const ApiRequest& request) {
        const long long pageSize = std::clamp<long long>(args::number(request, "pagesize", 20), 1, 100);
        const long long pageNo = std::max<long long>(args::number(request, "pageno", 1), 1);
        const std::string host = args::host(request);
        const auto& comics = state->catalogue().comics();
        json list = json::array();
        for (std::size_t i = static_cast<std::size_t>((pageNo - 1) * pageSize);
             i < comics.size() && list.size() < static_cast<std::size_t>(pageSize); ++i) {
            const auto& c = comics[i];
            list.push_back(json{{"bigbook_id", c.bigbookid},
                                {"bigbook_name", c.name},
                                {"bigbook_author", c.author},
                                {"coverurl", SampleCatalogue::absoluteUrl(host, c.coverPath)}});
        }
        return ApiReply::ok(json{{"comicsList", list}});
    });

    // The advertisement pictures of every group, at the sizes the entries give.
    for (const auto& group : SampleCatalogue::advertisementGroupIds()) {
        for (const auto& entry : state->catalogue().advertisementGroup(group, "2")) {
            const std::string path = "/" + entry.value("imageurl", std::string());
            const long long id = entry.value("id", 0LL);
            const int width = std::min(entry.value("width", 320), 640) / 2;
            const int height = std::min(entry.value("height", 160), 960) / 2;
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
