#pragma once
// The picture editor in share mode, as the reading screen reaches it: the screen hands over the
// picture of the page and its own place on the navigation stack (where the editor returns to), and
// the editor answers the finished picture to its delegate together with the editor's screen, whose
// view anchors the share sheet. The editor of the DIY section registers itself with setShared;
// until it does, a stand-in answers at once with the picture unchanged and the host screen as the
// editor. Main thread.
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

    // The editor in use (the stand-in unless another was set); setShared with none puts the
    // stand-in back.
    static DiyShareEditor& shared();
    static void setShared(std::shared_ptr<DiyShareEditor> editor);
};

// Answers at once, with the picture unchanged and the host as the editor's screen.
class DiyShareEditorStandIn : public DiyShareEditor {
public:
    void editForSharing(const std::shared_ptr<platform::ui::ViewController>& host, const platform::Image& image,
                        long navIndex, std::weak_ptr<DiyShareEditorDelegate> delegate) override;
};
