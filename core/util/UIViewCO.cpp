/*
 * Attaches a tap callback to a view by keeping the function on the view and adding a recogniser
 * that looks it up at each tap.
 */
#include "core/util/UIViewCO.h"

#include "platform/ui/Button.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace ui = platform::ui;

namespace {
const char* const kTapBlockKey = "UIView(CO).tapBlock";
}

void addTagEvenBlock(ui::View& view, std::function<void(ui::View&)> block) {
    view.associated(kTapBlockKey) = std::move(block);
    auto tap = std::make_shared<ui::TapGestureRecognizer>([](ui::GestureRecognizer& g) {
        ui::View* v = g.view();
        if (!v || !v->hasAssociated(kTapBlockKey)) return;
        auto* stored = std::any_cast<std::function<void(ui::View&)>>(&v->associated(kTapBlockKey));
        if (!stored || !*stored) return;
        // The copy stays valid if the callback stores a new one on the view while it runs.
        auto callback = *stored;
        callback(*v);
    });
    tap->setShouldReceiveTouch([](ui::GestureRecognizer&, const ui::Touch& touch) {
        return dynamic_cast<ui::Button*>(touch.view.lock().get()) == nullptr;
    });
    view.addGestureRecognizer(tap);
}
