#pragma once
// The community's shared routes: a comic's circle from any screen (the reader's panels, the shelf),
// and a user's home page from any avatar of an author or replier. Each pushes its screen, animated,
// on the navigation stack of the screen given; neither asks the server anything. Main thread.
#include <memory>

class CircleReplyItem;
class CommunityItem;

namespace platform::ui {
class ViewController;
}

class CircleListJumpHelper {
public:
    CircleListJumpHelper() = delete;

    // The ComicCircle screen of the comic. Nothing happens without a screen or when it is on no
    // navigation stack.
    static void circleListJumpWithBigBookId(long long bigBookId,
                                            const std::shared_ptr<platform::ui::ViewController>& andHomeVC);

    // The PersonHomePage screen of the topic's author, or, without a topic, of the reply's author;
    // it gets both records as dictionaries (either may be null). Nothing happens without a screen on
    // a navigation stack, or when the user it would show is id 0 (nobody).
    static void circleUserImageJumpWithItem(const std::shared_ptr<CommunityItem>& item,
                                            const std::shared_ptr<CircleReplyItem>& andReplyItem,
                                            const std::shared_ptr<platform::ui::ViewController>& andCurrentVC);
};
