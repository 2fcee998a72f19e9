#pragma once
// The program's command line: which home folder, which API server, and what drives the screens.
#include <optional>
#include <string>
#include <vector>

struct ProgramOptions {
    std::string home;         // --home DIR; empty: the stable default folder
    bool fresh = false;       // --fresh: start from an empty home folder
    std::string apiBase;      // --api-base URL; empty: the embedded server
    std::string apiKey;       // --api-key FILE: the outside server's public key (PEM)
    std::string script;       // --script FILE
    bool console = false;     // --console
    std::string screenshots;  // --screenshots DIR
    std::string screenshot;   // --screenshot FILE
    std::string batteryText;        // --battery LEVEL as written
    std::optional<double> battery;  // its number: the charge the device reports, 0 to 1
    bool offline = false;     // --offline: start without a network, reaching no server
    bool help = false;        // --help, -h

    // Reads the arguments (without the program name). Nothing, with `error` set, when an option is
    // unknown, lacks its value, or clashes with another.
    static std::optional<ProgramOptions> parse(const std::vector<std::string>& args, std::string& error);
    static std::optional<ProgramOptions> parse(int argc, char** argv, std::string& error);
    // The options, one a line, for --help and after a wrong command line.
    static const char* usage();
};
