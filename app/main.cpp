/*
 * Turns the command line into options and hands them to Program::run, whose result becomes the
 * exit status.
 */
#include <cstdio>
#include <string>

#include "app/Program.h"
#include "app/ProgramOptions.h"

int main(int argc, char** argv) {
    std::string error;
    auto options = ProgramOptions::parse(argc, argv, error);
    // Must come before options is dereferenced, since a failed parse leaves it empty.
    if (!options) {
        std::fprintf(stderr, "comicreader: %s\n%s", error.c_str(), ProgramOptions::usage());
        return 2;
    }
    if (options->help) {
        std::printf("%s", ProgramOptions::usage());
        return 0;
    }
    return Program::run(*options);
}
