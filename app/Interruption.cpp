#include "app/Interruption.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>

namespace {

// Made before the signal can come; the handler only reads it.
std::string text;
// Holds open, and whether Ctrl-C came. The signal may land on any of the program's threads, so
// these are what the handler and the holder agree through (lock-free atomics, safe in a handler).
std::atomic<int> holds{0};
std::atomic<bool> interrupted{false};
std::atomic<bool> ending{false};

// Says so and ends the program; a second caller (the handler and a holder at once) waits for the
// first to end it.
void end() {
    if (!ending.exchange(true)) {
        [[maybe_unused]] const auto written = ::write(STDERR_FILENO, text.data(), text.size());
        ::_exit(128 + SIGINT);
    }
    for (;;) ::pause();
}

extern "C" void onInterrupt(int) {
    interrupted.store(true);
    if (holds.load() == 0) end();
    // A file is being written: the holder ends the program once it is whole.
}

}  // namespace

void Interruption::install(std::string message) {
    text = std::move(message);
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
}

Interruption::Hold::Hold() {
    holds.fetch_add(1);
    // Ctrl-C came before the file was begun: nothing of it is written.
    if (interrupted.load()) end();
}

Interruption::Hold::~Hold() {
    if (holds.fetch_sub(1) == 1 && interrupted.load()) end();
}
