#include "app/ConsoleInput.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/runtime/MainLoop.h"

namespace {
// How long the loop runs at most between two looks for the end of a wait that never ends (a person
// who types nothing): the look itself comes after every task and at least every few milliseconds.
constexpr double kLongestWait = 3600;
}  // namespace

ConsoleInput::ConsoleInput(int fd) : fd_(fd) {}

bool ConsoleInput::takeLine(std::string& line) {
    const auto end = buffer_.find('\n');
    if (end == std::string::npos) return false;
    line = buffer_.substr(0, end);
    buffer_.erase(0, end + 1);
    return true;
}

void ConsoleInput::readAvailable() {
    while (!ended_) {
        pollfd ready{fd_, POLLIN, 0};
        const int polled = ::poll(&ready, 1, 0);
        if (polled < 0 && errno == EINTR) continue;
        if (polled <= 0) return;  // nothing to read now
        char bytes[4096];
        const ssize_t n = ::read(fd_, bytes, sizeof bytes);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) {
            ended_ = true;  // the end of the input, or an input that can't be read
            return;
        }
        buffer_.append(bytes, static_cast<std::size_t>(n));
        if (buffer_.find('\n') != std::string::npos) return;
    }
}

bool ConsoleInput::nextLine(std::string& line) {
    while (true) {
        if (takeLine(line)) return true;
        if (ended_) {
            if (buffer_.empty()) return false;
            line = std::move(buffer_);
            buffer_.clear();
            return true;
        }
        platform::MainLoop::instance().runUntil(
            [this] {
                readAvailable();
                return ended_ || buffer_.find('\n') != std::string::npos;
            },
            kLongestWait);
    }
}
