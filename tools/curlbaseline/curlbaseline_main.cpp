// The download benchmark's baseline: curlbaseline --urls FILE --out DIR [--connections N]
// Fetches every address of FILE (one a line) with libcurl multi, at most N connections per host
// (default 2), writing body i to DIR/i; prints the count stored and pages per second.
#include <curl/curl.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/curlbaseline/CurlBaseline.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: curlbaseline --urls FILE --out DIR [--connections N]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string urlFile;
    std::string out;
    long connections = 2;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        const std::string value = argv[i + 1];
        if (arg == "--urls") urlFile = value;
        else if (arg == "--out") out = value;
        else if (arg == "--connections") connections = std::strtol(value.c_str(), nullptr, 10);
        else return usage();
    }
    if (argc % 2 == 0 || urlFile.empty() || out.empty() || connections < 1 || connections > 64) return usage();
    std::ifstream in(urlFile);
    if (!in) {
        std::fprintf(stderr, "curlbaseline: cannot read %s\n", urlFile.c_str());
        return 1;
    }
    std::vector<std::string> urls;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) urls.push_back(line);
    std::error_code error;
    std::filesystem::create_directories(out, error);
    if (error) {
        std::fprintf(stderr, "curlbaseline: cannot make %s\n", out.c_str());
        return 1;
    }
    curl_global_init(CURL_GLOBAL_DEFAULT);
    const CurlBaseline::Result result = CurlBaseline(out, connections).fetch(urls);
    curl_global_cleanup();
    std::printf("stored %d failed %d seconds %.3f pages/second %.2f\n", result.stored, result.failed, result.seconds,
                result.seconds > 0 ? result.stored / result.seconds : 0.0);
    return result.failed == 0 ? 0 : 1;
}
