/*
 * Draws the icons and sticker archives of the catalogue's packs and serves them over GET, whole or
 * from a byte offset. installStickerPackFiles gives each pack two routes; a route's first request
 * makes its bytes and later ones reuse them. An icon is one drawn disc encoded as PNG, an archive
 * six such pictures packed through a temporary zip file. rangedReply then chooses from the
 * request's headers between the whole, the rest and a refusal.
 */
#include "tools/apiserver/StickerPackFiles.h"

#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

#include <minizip/zip.h>

#include "platform/foundation/HomeFolder.h"
#include "tools/apiserver/ApiServer.h"
#include "tools/apiserver/PngWriter.h"
#include "tools/apiserver/SampleCatalogue.h"

namespace apiserver {
namespace {

constexpr int kStickersPerPack = 6;

struct Rgb {
    std::uint8_t r, g, b;
};

// Each step of `shade` adds 20 to every channel, held at 255 so that the narrowing cast can't
// wrap: pack 0 at shade 5 is (255, 180, 190), its red being 230 + 100 cut back. Pack 5 has the
// colours of pack 0 again. `index` must not be negative.
Rgb packColour(int index, int shade) {
    static const Rgb kBase[] = {{230, 80, 90}, {60, 150, 230}, {250, 190, 40}, {90, 200, 120}, {170, 90, 220}};
    const Rgb base = kBase[index % 5];
    auto lift = [shade](std::uint8_t c) { return static_cast<std::uint8_t>(std::min(255, c + shade * 20)); };
    return {lift(base.r), lift(base.g), lift(base.b)};
}

// A disc of `inner` on a `outer` square, with a notch that tells the stickers apart.
std::string discPng(int size, Rgb inner, Rgb outer, int notch) {
    std::vector<std::uint8_t> rgb;
    rgb.reserve(static_cast<std::size_t>(size * size * 3));
    // For an even size the centre lies between two pixels, 31.5 for 64, which keeps the disc
    // symmetric; its radius there is 26.88.
    const double centre = (size - 1) / 2.0;
    const double radius = size * 0.42;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double dx = x - centre, dy = y - centre;
            const bool inDisc = std::hypot(dx, dy) <= radius;
            // For size 64 and notch 3 this covers rows 0 to 9 and columns 24 to 31.
            const bool inNotch = y < size / 6 && x >= notch * size / 8 && x < (notch + 1) * size / 8;
            const Rgb c = inDisc && !inNotch ? inner : outer;
            rgb.insert(rgb.end(), {c.r, c.g, c.b});
        }
    }
    return encodePngRgb(size, size, rgb);
}

// Writes a zip archive of the named files into memory, through a temporary file.
std::string zipOf(const std::vector<std::pair<std::string, std::string>>& files) {
    char pattern[] = "/tmp/apiserver-stickers-XXXXXX";
    // mkstemp creates the file under a name not yet taken; minizip then opens it by that name, so
    // the descriptor isn't needed.
    const int fd = ::mkstemp(pattern);
    if (fd < 0) throw std::runtime_error("no temporary file for a sticker archive");
    ::close(fd);
    const std::filesystem::path path(pattern);
    std::string bytes;
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    bool ok = zip != nullptr;
    for (const auto& [name, data] : files) {
        if (!ok) break;
        // No time is filled in, so the same pictures don't give other bytes, and with them another
        // ETag, when packed at another hour.
        zip_fileinfo info{};
        ok = zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                   Z_DEFAULT_COMPRESSION, 0) == ZIP_OK &&
             zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size())) == ZIP_OK &&
             zipCloseFileInZip(zip) == ZIP_OK;
    }
    // Closing writes the archive's directory, so the file can be read only afterwards. It also
    // runs after a failed entry, to free the handle.
    if (zip && zipClose(zip, nullptr) != ZIP_OK) ok = false;
    if (ok) ok = platform::readFile(path, bytes);
    // The removal comes before the throw, so that a failed archive doesn't skip it, and the error
    // code keeps a failed removal from throwing.
    std::error_code ec;
    std::filesystem::remove(path, ec);
    if (!ok) throw std::runtime_error("a sticker archive can't be made");
    return bytes;
}

// The N of "bytes=N-", or -1 when the header asks for no such range.
long long rangeStart(const std::string& header) {
    constexpr std::string_view unit = "bytes=";
    if (!header.starts_with(unit) || !header.ends_with("-")) return -1;
    long long start = -1;
    const char* first = header.data() + unit.size();
    const char* last = header.data() + header.size() - 1;
    auto [end, ec] = std::from_chars(first, last, start);
    // The digits must reach the final dash: "bytes=100-" gives 100, while "bytes=0-99",
    // "bytes=-500", "bytes=-" and a number too large for long long give -1. "bytes=-5-" gives -5,
    // which rangedReply treats like -1.
    return ec == std::errc() && end == last ? start : -1;
}

// Bytes made on first use: most servers never serve a pack.
class LazyBytes {
public:
    explicit LazyBytes(std::function<std::string()> make) : make_(std::move(make)) {}
    const std::string& get() {
        // Callers that arrive together wait for one run of make_. If it throws, the flag stays
        // unset and the next call tries again.
        std::call_once(once_, [this] { bytes_ = make_(); });
        return bytes_;
    }

private:
    std::function<std::string()> make_;
    std::once_flag once_;
    std::string bytes_;
};

}  // namespace

std::string stickerPackIconPng(int index) { return discPng(60, packColour(index, 0), {255, 255, 255}, index % 8); }

std::string stickerPackArchive(int index) {
    std::vector<std::pair<std::string, std::string>> files;
    for (int s = 0; s < kStickersPerPack; ++s) {
        // The disc gets lighter with each sticker. The ground is the base colour two places on in
        // the table of five, so never the pack's own: pack 4 starts with (170, 90, 220) on (60,
        // 150, 230).
        files.emplace_back("sticker" + std::to_string(s + 1) + ".png",
                           discPng(64, packColour(index, s), packColour(index + 2, 0), s));
    }
    return zipOf(files);
}

ServerReply rangedReply(const std::string& bytes, const ApiRequest& request, const std::string& contentType) {
    ServerReply reply = ServerReply::text(bytes);
    reply.contentType = contentType;
    reply.headers.emplace_back("Accept-Ranges", "bytes");
    // The version's tag: its length and a hash of its bytes, as a static file server's would be.
    const std::string etag = "\"" + std::to_string(bytes.size()) + "-" + std::to_string(std::hash<std::string>{}(bytes)) + "\"";
    reply.headers.emplace_back("ETag", etag);
    const long long start = rangeStart(request.header("Range"));
    const std::string ifRange = request.header("If-Range");
    // The rest is sent only if the client's part is of this version, or an old start would be
    // joined to a new end. The text must match exactly, so a date in "If-Range" gets the whole.
    if (start < 0 || (!ifRange.empty() && ifRange != etag)) return reply;
    const auto size = static_cast<long long>(bytes.size());
    if (start >= size) {
        ServerReply refused = ServerReply::text("", 416);
        refused.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
        return refused;
    }
    reply.status = 206;
    reply.body = bytes.substr(static_cast<std::size_t>(start));
    reply.headers.emplace_back("Content-Range",
                               "bytes " + std::to_string(start) + "-" + std::to_string(size - 1) + "/" + std::to_string(size));
    return reply;
}

void installStickerPackFiles(ApiServer& server, const SampleCatalogue& catalogue) {
    const auto& packs = catalogue.stickerPacks();
    for (std::size_t i = 0; i < packs.size(); ++i) {
        const int index = static_cast<int>(i);
        // A once_flag can't be copied, so the handlers share the object by pointer, which also
        // keeps it alive after this loop.
        auto icon = std::make_shared<LazyBytes>([index] { return stickerPackIconPng(index); });
        auto archive = std::make_shared<LazyBytes>([index] { return stickerPackArchive(index); });
        server.actions().addRoute("GET", "/" + packs[i].iconPath, [icon](const ApiRequest& request) {
            return rangedReply(icon->get(), request, "image/png");
        });
        server.actions().addRoute("GET", "/" + packs[i].archivePath, [archive](const ApiRequest& request) {
            return rangedReply(archive->get(), request, "application/zip");
        });
    }
}

}  // namespace apiserver
