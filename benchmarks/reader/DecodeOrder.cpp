// The order in which page pictures are decoded, and what the decodings hold, as the reader's page
// cells ask for them (their page image source, pictures in the page image cache):
//   decode_order order [ROUNDS]
//     a 12-megapixel page on screen asked while six 24-megapixel pages decoded ahead wait for the
//     decoders' memory (one decoding, five waiting), against the same page decoded alone: the
//     seconds from the ask to the picture on the main loop, median of ROUNDS, and their ratio;
//   decode_order mixed
//     the same seven pages at once with four album thumbnails and an album picture at full size of
//     the same 24-megapixel photo, every picture let go as it arrives: the process's peak resident
//     size and the decoders' budget beside it.
// The pictures are progressive JPEG photos made here (smooth shading with fine grain, 4:2:0).
// Built against an earlier commit too (scripts/bench-decode-order.sh): what that commit lacks (the
// decoding priority of a page, the budget's peak) is left out there, as its reader asked.
#include <turbojpeg.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "benchmarks/support/BenchmarkHome.h"
#include "platform/graphics/DecoderMemoryBudget.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/SerialQueue.h"
#include "platform/ui/AlbumAsset.h"
#include "reader/views/PageImageCache.h"
#include "reader/views/PageImageSource.h"

namespace {

using Clock = std::chrono::steady_clock;
using Priority = platform::DecoderMemoryBudget::Priority;

// A progressive photo-like JPEG of width × height: smooth shading with a fine grain.
std::string photoJpeg(int width, int height) {
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 4);
    unsigned seed = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            seed = seed * 1103515245u + 12345u;
            const int grain = static_cast<int>((seed >> 16) % 17) - 8;
            unsigned char* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
            const double u = double(x) / width, v = double(y) / height;
            p[0] = static_cast<unsigned char>(std::clamp(int(120 + 100 * std::sin(6 * u + 2 * v)) + grain, 0, 255));
            p[1] = static_cast<unsigned char>(std::clamp(int(128 + 90 * std::cos(5 * v - 3 * u)) + grain, 0, 255));
            p[2] = static_cast<unsigned char>(std::clamp(int(100 + 80 * std::sin(9 * u * v)) + grain, 0, 255));
            p[3] = 255;
        }
    tjhandle handle = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    const int rc = tjCompress2(handle, pixels.data(), width, width * 4, height, TJPF_BGRX, &jpeg, &size, TJSAMP_420, 88,
                               TJFLAG_PROGRESSIVE);
    std::string bytes = rc == 0 ? std::string(reinterpret_cast<const char*>(jpeg), size) : std::string();
    tjFree(jpeg);
    tjDestroy(handle);
    return bytes;
}

const std::string kLargePage = "http://img.test/large/";
const std::string kVisiblePage = "http://img.test/visible.jpg";

// Asks the page as the reader's cell does: on screen, or decoded ahead of the page being read
// (where the page source has no such choice, every page is asked alike).
template <class Source, class P = Priority>
void askAs(Source& source, bool onScreen) {
    if constexpr (requires(Source& s) { s.setDecodingPriority(P::Visible); })
        source.setDecodingPriority(onScreen ? P::Visible : P::Background);
}

template <class Budget>
long peakHeldMegabytes(const Budget& budget) {
    if constexpr (requires(const Budget& b) { b.peakHeldBytes(); })
        return static_cast<long>(budget.peakHeldBytes() >> 20);
    return -1;
}

long peakResidentMegabytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6)) / 1024;
    return -1;
}

// A page cell's source and what reached it.
struct Page {
    std::shared_ptr<PageImageSource> source;
    bool done = false;
    bool loaded = false;
    Clock::time_point at;
};

std::unique_ptr<Page> ask(const std::string& url, bool onScreen) {
    auto page = std::make_unique<Page>();
    Page* p = page.get();
    page->source = PageImageSource::create({
        [p](const platform::Image&, PageImageSource::Origin) {
            p->done = p->loaded = true;
            p->at = Clock::now();
        },
        [p](PageImageSource::Failure, PageImageSource::Origin) { p->done = true; },
        {},
        {},
    });
    askAs(*page->source, onScreen);
    page->source->loadNetwork(url, "");
    return page;
}

bool waitFor(const std::function<bool()>& done, double seconds = 120) {
    return platform::MainLoop::instance().runUntil(done, seconds);
}

// Seconds from the ask of the page on screen to its picture; negative when it did not come.
double visiblePageSeconds(int pagesAhead) {
    std::vector<std::unique_ptr<Page>> ahead;
    for (int i = 0; i < pagesAhead; ++i) ahead.push_back(ask(kLargePage + std::to_string(i) + ".jpg", false));
    auto& budget = platform::DecoderMemoryBudget::shared();
    if (pagesAhead > 0 && !waitFor([&] { return budget.waitingCount() == std::size_t(pagesAhead - 1); })) return -1;
    const auto start = Clock::now();
    auto visible = ask(kVisiblePage, true);
    if (!waitFor([&] { return visible->done; }) || !visible->loaded) return -1;
    const double seconds = std::chrono::duration<double>(visible->at - start).count();
    for (auto& page : ahead)
        if (!waitFor([&] { return page->done; }) || !page->loaded) return -1;
    return seconds;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int order(int rounds) {
    std::vector<double> alone, waiting;
    for (int r = 0; r < rounds; ++r) {
        alone.push_back(visiblePageSeconds(0));
        waiting.push_back(visiblePageSeconds(6));
        if (alone.back() < 0 || waiting.back() < 0) {
            std::fprintf(stderr, "decode_order: a page did not come\n");
            return 1;
        }
    }
    const double a = median(alone), w = median(waiting);
    std::printf("visible page alone %.3f s, waiting behind six 24 MP pages %.3f s (medians of %d)\n", a, w, rounds);
    std::printf("visible page, waiting / decoding alone: %.2f\n", w / a);
    return 0;
}

int mixed(const std::filesystem::path& photo) {
    std::vector<std::unique_ptr<Page>> pages;
    for (int i = 0; i < 6; ++i) pages.push_back(ask(kLargePage + std::to_string(i) + ".jpg", false));
    pages.push_back(ask(kVisiblePage, true));
    const platform::ui::AlbumAsset asset(photo);
    auto albumDone = std::make_shared<std::atomic<int>>(0);
    for (int i = 0; i < 4; ++i)
        platform::GlobalQueue::async([asset, albumDone] {
            asset.thumbnail(200);
            ++*albumDone;
        });
    platform::GlobalQueue::async([asset, albumDone] {
        asset.fullResolutionImage();
        ++*albumDone;
    });
    for (auto& page : pages) {
        // Each picture let go as it arrives, as a reader lets go of a page it turned past.
        if (!waitFor([&] { return page->done; }) || !page->loaded) return 1;
        page->source.reset();
    }
    if (!waitFor([&] { return albumDone->load() == 5; })) return 1;
    std::printf("mixed run: peak resident %ld MB; decoders' budget %llu MB, most held at once %ld MB\n",
                peakResidentMegabytes(),
                static_cast<unsigned long long>(platform::DecoderMemoryBudget::kSharedBytes >> 20),
                peakHeldMegabytes(platform::DecoderMemoryBudget::shared()));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "order";
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const BenchmarkHome home;
    if (!home) return 1;
    platform::MainLoop::instance().adoptCurrentThread();
    const std::string large = photoJpeg(6000, 4000), visible = photoJpeg(4000, 3000);
    if (large.empty() || visible.empty()) return 1;
    for (int i = 0; i < 6; ++i)
        requireStored(PageImageCache::writeFile(*PageImageCache::pathForURL(kLargePage + std::to_string(i) + ".jpg"), large),
                      "a large picture");
    requireStored(PageImageCache::writeFile(*PageImageCache::pathForURL(kVisiblePage), visible), "the visible picture");
    if (mode == "mixed") {
        const auto photo = home.path() / "photo.jpg";
        std::ofstream(photo, std::ios::binary) << large;
        return mixed(photo);
    }
    return order(rounds);
}
