#pragma once
// Generations of the main loop. `MainLoop::reset` (tests, between cases) begins a new generation:
// what work begun before hands back to the main loop afterwards (a reply, a queue's result, a
// progress report) is dropped unrun, so that nothing one case started runs in the next. The queues
// and the HTTP client carry the generation of whoever gave them the work to the thread that does it.
#include <cstdint>
#include <utility>

namespace platform {

// The generation whose work the calling thread does: on the loop's thread, the loop's own; on
// another thread, the generation of the work it carries (see WorkOrigin), else the loop's own.
std::uint64_t currentWorkOrigin();

// Marks the calling thread as doing work of `generation` while it lives: what the thread posts to
// the main loop meanwhile belongs to that generation.
class WorkOrigin {
public:
    explicit WorkOrigin(std::uint64_t generation);
    ~WorkOrigin();
    WorkOrigin(const WorkOrigin&) = delete;
    WorkOrigin& operator=(const WorkOrigin&) = delete;

private:
    std::uint64_t previous_;
};

// `task` wrapped so that it runs as work of the calling thread's generation, wherever it runs.
template <class F>
auto carriedWork(F task) {
    return [origin = currentWorkOrigin(), task = std::move(task)](auto&&... args) mutable {
        WorkOrigin scope(origin);
        return task(std::forward<decltype(args)>(args)...);
    };
}

}  // namespace platform
