// The download driver: runs the download engine headless against an API server (DriverScript.h
// lists its steps). Exits 0 when every step succeeded, 1 when one failed, 2 on a bad command line.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/net/HttpClient.h"
#include "tools/downloaddriver/DownloadDriver.h"
#include "tools/downloaddriver/DriverScript.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "--help") {
        std::fputs(DriverScript::usage(), stdout);
        return 0;
    }
    std::string error;
    auto script = DriverScript::parse(args, error);
    if (!script) {
        std::fprintf(stderr, "downloaddriver: %s\n%s", error.c_str(), DriverScript::usage());
        return 2;
    }
    platform::net::HttpClient::initializeLibrary();
    DownloadDriver driver;
    if (!driver.start(*script)) return 1;
    bool ok = true;
    for (const auto& step : script->steps) ok = driver.run(step) && ok;
    driver.shutDown();
    return ok ? 0 : 1;
}
