/*
 * Holds what a strip of tabs shows and which tab is selected, along with a callback that takes an
 * index. The setters only store their values: none of them redraws, checks a range or calls the
 * callback. Touches come in through the two overrides, of which only the end of a touch can have
 * an effect.
 */
#pragma once
#include <functional>
#include <vector>

#include "platform/ui/TabBarItem.h"
#include "platform/ui/View.h"

namespace platform::ui {

// The strip of tabs at the bottom of a tab bar controller; a tap on a tab selects it.
class TabBar : public View {
public:
    using View::View;

    const std::vector<TabBarItem*>& items() const { return items_; }
    // The bar keeps plain pointers and doesn't own the items, so they must outlive their stay
    // here. The selected index is left as it was, even if the new list is shorter.
    void setItems(std::vector<TabBarItem*> items) { items_ = std::move(items); }
    int selectedIndex() const { return selected_; }
    void setSelectedIndex(int i) { selected_ = i; }
    Color barTintColor() const { return barTint_; }
    void setBarTintColor(const Color& c) { barTint_ = c; }
    Image backgroundImage() const { return background_; }
    void setBackgroundImage(Image i) { background_ = std::move(i); }
    void setOnSelect(std::function<void(int)> f) { onSelect_ = std::move(f); }

    void touchesBegan(const TouchList&, const TouchEvent&) override {}
    void touchesEnded(const TouchList& touches, const TouchEvent& event) override;
    std::string className() const override { return "TabBar"; }

private:
    std::vector<TabBarItem*> items_;
    int selected_ = 0;
    Color barTint_ = Color::clear();
    Image background_;
    std::function<void(int)> onSelect_;
};

}  // namespace platform::ui
