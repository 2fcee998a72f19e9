#pragma once
// The console's lines, read without stopping the application: while no whole line has come, the
// main loop runs on (downloads go on, timers fire, screens move) and the input is looked at between
// its tasks. The input is read as it is available, never waited on outside the loop.
#include <string>

class ConsoleInput {
public:
    // Reads from the descriptor `fd` (standard input for the console).
    explicit ConsoleInput(int fd);

    // Runs the main loop until a whole line has come, then gives it (without its line break): true.
    // False once the input has ended and every line was given; a last line without a line break is
    // given before that.
    bool nextLine(std::string& line);

private:
    // Reads what the input holds now, without waiting; notes its end.
    void readAvailable();
    // Takes the first whole line from what was read; false when there is none.
    bool takeLine(std::string& line);

    int fd_;
    std::string buffer_;
    bool ended_ = false;
};
