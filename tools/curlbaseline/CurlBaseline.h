#pragma once
// Fetches a list of addresses with one libcurl multi handle, at most a given number of connections
// per host (connections are kept and reused), and writes each body to its own file as it arrives:
// the plain-library yardstick that the download engine's throughput is compared with.
#include <filesystem>
#include <string>
#include <vector>

class CurlBaseline {
public:
    struct Result {
        int stored = 0;     // bodies with status 200 written whole
        int failed = 0;     // transport errors, other statuses, files not written
        double seconds = 0;  // from the first request to the last body written
    };

    CurlBaseline(std::filesystem::path folder, long connectionsPerHost);
    // Fetches every address once; the body of address i goes to folder/i. Addresses that are not
    // http or https fail without a request.
    Result fetch(const std::vector<std::string>& urls);

private:
    std::filesystem::path folder_;
    long connectionsPerHost_;
};
