#pragma once
// The picture editor in share mode, as the reading screen reaches it: the screen hands over the
// picture of the page and its own place on the navigation stack (where the editor returns to), and
// the editor answers the finished picture to its delegate together with the editor's screen, whose
// view anchors the share sheet. The editor of the DIY section registers itself with setShared at
// start; until one is set there is no editor, and the reading screen's share does nothing more
// than close its panel. Main thread.
#include <memory>

#include "platform/graphics/Image.h"

namespace platform::ui {
class ViewController;
}

class DiyShareEditorDelegate {
public:
    virtual ~DiyShareEditorDelegate() = default;
    // The editor is done: `editor` is its screen, `didCutImage` the picture to share.
    virtual void diyActivity(platform::ui::ViewController& editor, const platform::Image& didCutImage) = 0;
};

class DiyShareEditor {
public:
    virtual ~DiyShareEditor() = default;

    // Opens the editor for `image` over `host`; `navIndex` is the host's index on its navigation
    // stack. The answer goes to the delegate while it lives.
    virtual void editForSharing(const std::shared_ptr<platform::ui::ViewController>& host, const platform::Image& image,
                                long navIndex, std::weak_ptr<DiyShareEditorDelegate> delegate) = 0;

    // The editor in use, or none before one is set; setShared with none takes it away.
    static std::shared_ptr<DiyShareEditor> shared();
    static void setShared(std::shared_ptr<DiyShareEditor> editor);
};
