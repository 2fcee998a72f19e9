#pragma once
// Opens a comic's community circle from any screen (the reader's panels, the shelf): the screen of
// the ComicCircle kind, pushed animated on the navigation stack of the screen given. Main thread.
#include <memory>

namespace platform::ui {
class ViewController;
}

class CircleListJumpHelper {
public:
    CircleListJumpHelper() = delete;

    // Nothing happens without a screen or when it is on no navigation stack.
    static void circleListJumpWithBigBookId(long long bigBookId,
                                            const std::shared_ptr<platform::ui::ViewController>& andHomeVC);
};
