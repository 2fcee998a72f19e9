#pragma once
// Ctrl-C: once installed, it ends the program at once with status 130, saying so and what stays.
// A file the program writes where a person reads it (a screenshot, a view tree) is written under a
// Hold: an interruption that comes meanwhile ends the program once the file is whole, so that the
// folder never keeps a half-written file or a temporary one.
#include <string>

class Interruption {
public:
    Interruption() = delete;

    // From now on Ctrl-C prints `text` to standard error and ends the program with status 130.
    static void install(std::string text);

    class Hold {
    public:
        Hold();
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
    };
};
