// Decodes one picture file as one of the application's paths does and reports what it cost:
//   decode_probe reader|thumbnail|album|sticker|frames FILE [DECODINGS]
// prints "decoded WxH" or "refused: why", then the CPU seconds of the decoding, the process's
// peak resident size in megabytes and the work units the decoding counted (see DecodeWork). A GIF
// is decoded as an animation, every frame ("frames"), or as a still. With DECODINGS, that many decode the file at once on threads of
// their own (as an album grid's cells do), each picture let go once made: the peak is what the
// decodings held at once.
#include <sys/resource.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/graphics/DecodeWork.h"
#include "platform/graphics/GifDecoder.h"
#include "platform/graphics/ImageCodec.h"

namespace {

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

long peakMegabytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6)) / 1024;
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::cerr << "usage: decode_probe reader|thumbnail|album|sticker|frames FILE [DECODINGS]\n";
        return 2;
    }
    const int decodings = argc == 4 ? std::max(1, std::stoi(argv[3])) : 1;
    const std::string path = argv[1];
    platform::ImageCodec::Options options;
    // As the reader's page, the album's thumbnail and full-resolution picture, and a sticker ask.
    if (path == "thumbnail") {
        options.maxPixels = 1'000'000;
        options.reducePNGToFit = true;
    } else if (path == "album") {
        options.reduceJPEGToFit = false;
    } else if (path == "sticker") {
        options.maxPixels = 4'000'000;
        options.reduceJPEGToFit = false;
    }
    std::ifstream in(argv[2], std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const double start = cpuSeconds();
    std::vector<std::string> outcomes(static_cast<std::size_t>(decodings));
    std::vector<std::uint64_t> units(outcomes.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        threads.emplace_back([&, i] {
            platform::Image image;
            std::string error;
            std::size_t frames = 1;
            if (platform::GifDecoder::isGif(bytes)) {
                const auto result = path == "frames" ? platform::GifDecoder::decodeAnimated(bytes)
                                                     : platform::GifDecoder::decodeStill(bytes);
                image = result.animation.firstFrame();
                frames = result.animation.frameCount();
                error = result.error;
            } else {
                auto result = platform::ImageCodec::decode(bytes, options);
                image = result.image;
                error = result.error;
            }
            units[i] = platform::DecodeWork::lastSpentOnThisThread();
            outcomes[i] = !image.isNull() ? "decoded " + std::to_string(image.pixelWidth()) + "x" +
                                                std::to_string(image.pixelHeight()) +
                                                (frames > 1 ? " x" + std::to_string(frames) : std::string())
                                          : "refused: " + error;
        });
    }
    for (auto& thread : threads) thread.join();
    const double spent = cpuSeconds() - start;
    std::cout << outcomes.front();
    std::cout << "\t" << spent << "\t" << peakMegabytes() << "\t" << units.front() << "\n";
    return 0;
}
