/*
 * Opens the picture editor for a page shared from the reader. The share flag makes the editor's
 * next step stamp the watermark and call the delegate rather than go on to an upload page, so no
 * post request is needed. Item and delegate are set before the push.
 */
#include "diy/editor/DiyActivityShareEditor.h"

#include "diy/editor/DiyActivityVC.h"
#include "platform/ui/NavigationController.h"

void DiyActivityShareEditor::editForSharing(const std::shared_ptr<platform::ui::ViewController>& host,
                                            const platform::Image& image, long navIndex,
                                            std::weak_ptr<DiyShareEditorDelegate> delegate) {
    auto nav = host ? host->navigationController() : nullptr;
    if (!nav) return;
    auto editor = std::make_shared<DiyActivityVC>();
    editor->setItem({.image = image, .navIndex = navIndex, .postTopicRequest = nullptr, .shareForDevavev = true});
    editor->setDelegate(std::move(delegate));
    nav->pushViewController(editor, false);
}
