#include "reader/screen/DiyShareEditor.h"

#include "platform/ui/ViewController.h"

namespace {

std::shared_ptr<DiyShareEditor>& current() {
    static std::shared_ptr<DiyShareEditor> editor = std::make_shared<DiyShareEditorStandIn>();
    return editor;
}

}  // namespace

DiyShareEditor& DiyShareEditor::shared() { return *current(); }

void DiyShareEditor::setShared(std::shared_ptr<DiyShareEditor> editor) {
    current() = editor ? std::move(editor) : std::make_shared<DiyShareEditorStandIn>();
}

void DiyShareEditorStandIn::editForSharing(const std::shared_ptr<platform::ui::ViewController>& host,
                                           const platform::Image& image, long,
                                           std::weak_ptr<DiyShareEditorDelegate> delegate) {
    auto answer = delegate.lock();
    if (!answer || !host) return;
    answer->diyActivity(*host, image);
}
