#include "tests/support/ChildInput.h"

#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace testsupport {

int writeToChild(int fd, const std::string& text) {
    sigset_t brokenPipe;
    sigemptyset(&brokenPipe);
    sigaddset(&brokenPipe, SIGPIPE);
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &brokenPipe, &before);
    // A SIGPIPE already waiting for this thread is not the write's: it is left as it was.
    sigset_t waiting;
    sigpending(&waiting);
    const bool waitedBefore = sigismember(&waiting, SIGPIPE) == 1;
    int error = 0;
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    if (error == EPIPE && !waitedBefore) {
        // The write raised SIGPIPE for this thread, where it is held back: taken here, it never comes.
        const timespec none{0, 0};
        while (sigtimedwait(&brokenPipe, nullptr, &none) < 0 && errno == EINTR) {}
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return error;
}

std::string howItEnded(int status) {
    if (status == -1) return "has not been waited for";
    if (WIFEXITED(status)) return "exited with status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        return "was killed by signal " + std::to_string(signal) + " (" + ::strsignal(signal) + ")";
    }
    return "ended with wait status " + std::to_string(status);
}

}  // namespace testsupport
