/*
 * Keeps the registered editor in a function-local static, so registration at start does not depend
 * on initialization order between files.
 */
#include "reader/screen/DiyShareEditor.h"

namespace {

std::shared_ptr<DiyShareEditor>& current() {
    static std::shared_ptr<DiyShareEditor> editor;
    return editor;
}

}  // namespace

std::shared_ptr<DiyShareEditor> DiyShareEditor::shared() { return current(); }

void DiyShareEditor::setShared(std::shared_ptr<DiyShareEditor> editor) { current() = std::move(editor); }
