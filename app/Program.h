#pragma once
// One run of the application: the home folder, the API server, the launch, then the default walk,
// a script or the console, and a final screenshot when asked.
#include "app/ProgramOptions.h"

class Program {
public:
    Program() = delete;

    // The process's exit status: 0 when everything ran, 1 when the home folder, the server or a
    // command failed.
    static int run(const ProgramOptions& options);
};
