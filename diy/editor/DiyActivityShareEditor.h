#pragma once
// The reader's share editor: the page opens in the picture editor screen over the reading screen,
// and the editor hands the watermarked picture to the reader's delegate.
#include "reader/screen/DiyShareEditor.h"

class DiyActivityShareEditor : public DiyShareEditor {
public:
    // Pushes, without animation, an editor for the picture onto the host's navigation controller;
    // nothing happens when the host has none.
    void editForSharing(const std::shared_ptr<platform::ui::ViewController>& host, const platform::Image& image,
                        long navIndex, std::weak_ptr<DiyShareEditorDelegate> delegate) override;
};
