/*
 * Turns the command line into a ProgramOptions, or into an error text and nothing. Two tables map
 * each option's spelling to the member it fills, one for flags and one for options with a value;
 * the vector form of parse walks the arguments through both, then checks the battery's charge and
 * the pairing of the key with its server. The argc/argv form only drops the program name and hands
 * over to it. Reading stops at the first wrong argument, so one error is reported at a time.
 */
#include "app/ProgramOptions.h"

#include <cmath>
#include <cstdlib>
#include <map>

namespace {

// The options that take a value, and what the value is, for the message when it is missing.
const std::map<std::string, std::pair<std::string ProgramOptions::*, const char*>>& valueOptions() {
    // Each row holds a pointer to the member to fill and the words that follow "needs" in the
    // error, so a new option with a value takes one row here, its member and its line in usage().
    static const std::map<std::string, std::pair<std::string ProgramOptions::*, const char*>> options = {
        {"--home", {&ProgramOptions::home, "a folder"}},
        {"--api-base", {&ProgramOptions::apiBase, "an address such as http://127.0.0.1:8080/"}},
        {"--api-key", {&ProgramOptions::apiKey, "the server's public key file (PEM)"}},
        {"--script", {&ProgramOptions::script, "a script file"}},
        {"--screenshots", {&ProgramOptions::screenshots, "a folder"}},
        {"--screenshot", {&ProgramOptions::screenshot, "a PNG file name"}},
        {"--battery", {&ProgramOptions::batteryText, "a number from 0 to 1"}},
    };
    return options;
}

const std::map<std::string, bool ProgramOptions::*>& flagOptions() {
    static const std::map<std::string, bool ProgramOptions::*> options = {
        {"--fresh", &ProgramOptions::fresh},
        {"--console", &ProgramOptions::console},
        {"--offline", &ProgramOptions::offline},
        {"--help", &ProgramOptions::help},
        {"-h", &ProgramOptions::help},
    };
    return options;
}

}  // namespace

std::optional<ProgramOptions> ProgramOptions::parse(const std::vector<std::string>& args, std::string& error) {
    ProgramOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (auto flag = flagOptions().find(arg); flag != flagOptions().end()) {
            // Setting a flag twice changes nothing, and -h fills the same member as --help.
            options.*(flag->second) = true;
            continue;
        }
        auto valued = valueOptions().find(arg);
        if (valued == valueOptions().end()) {
            error = arg.rfind("-", 0) == 0 ? "unknown option " + arg : "unexpected argument " + arg;
            return std::nullopt;
        }
        // A value that looks like the next option means the value was left out.
        if (i + 1 >= args.size() || args[i + 1].empty() || args[i + 1].rfind("--", 0) == 0) {
            // Only two dashes mark a next option: `--battery -1` passes here and is refused by the
            // range check below, while `--home --fresh` ends here with "--home needs a folder".
            error = arg + " needs " + valued->second.second;
            return std::nullopt;
        }
        // The increment steps over the value, so the loop doesn't read it as an option; a repeated
        // option keeps its last value.
        options.*(valued->second.first) = args[++i];
    }
    if (!options.batteryText.empty()) {
        // A charge is a number from 0 (empty) to 1 (full); anything else is refused rather than
        // quietly taken as empty or full.
        char* end = nullptr;
        const double level = std::strtod(options.batteryText.c_str(), &end);
        // Text without a leading number leaves `end` at its start and "0.5x" leaves it at the x,
        // so both are refused; NaN needs the finite test because both comparisons are false for
        // it.
        if (*end != '\0' || !std::isfinite(level) || level < 0 || level > 1) {
            error = "--battery needs a number from 0 to 1, not " + options.batteryText;
            return std::nullopt;
        }
        options.battery = level;
    }
    if (!options.apiKey.empty() && options.apiBase.empty()) {
        error = "--api-key goes with --api-base (the embedded server installs its own key)";
        return std::nullopt;
    }
    return options;
}

std::optional<ProgramOptions> ProgramOptions::parse(int argc, char** argv, std::string& error) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return parse(args, error);
}

const char* ProgramOptions::usage() {
    return R"(usage: comicreader [options]
  --home DIR          the home folder (default: build/home in the source tree); the default walk
                      empties it first, a script or the console keeps what earlier runs left
  --fresh             empty the home folder first
  --api-base URL      use this API server instead of the embedded one
  --api-key FILE      that server's public key (PEM), installed into the home folder
  --script FILE       run a touch script instead of the default walk
  --console           read commands from standard input ("help" lists them); after --script FILE,
                      once the script's lines have run
  --screenshots DIR   where the walk writes its screenshots (default: HOME/screenshots)
  --screenshot FILE   write the screen to a PNG at the end; alone, instead of the walk: the
                      launch advertisement, once the launch has settled
  --battery LEVEL     the battery's charge the device reports, 0 to 1 (default 1); another
                      number is refused
  --offline           start with the device's network off, without reaching the API server
                      (the "network" command turns it on)
  --help              this text
)";
}
