#pragma once
// The book city's title strip: three titles ("推荐", "榜单", "专题") across the screen's width with
// a white underline under the selected one. A tap on a title tells the owner the page index and
// selects that title at once; the underline moves only when the owner says the page changed.
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/View.h"

namespace platform::ui {
class Button;
}

class BookCityNavgationV : public platform::ui::View {
public:
    static constexpr double kHeight = 44;
    static constexpr double kUnderlineHeight = 2;
    static constexpr double kSlideDuration = 0.2;

    using Block = std::function<void(long index)>;

    // Builds the three titles and the underline (use this, not the constructor).
    static std::shared_ptr<BookCityNavgationV> initWithFrame(const platform::ui::Rect& frame);
    explicit BookCityNavgationV(const platform::ui::Rect& frame);

    Block block;
    std::vector<std::shared_ptr<platform::ui::Button>> lbls;
    std::shared_ptr<platform::ui::View> bottomIndicateView;

    // Only the title at the index is selected.
    void updateSelectStataIndex(long index);
    // Slides the underline under the index, then selects its title.
    void updateNavigationLineView(long index);
    void onTap(platform::ui::Button& button);

    std::string className() const override { return "BookCityNavgationV"; }

private:
    void build();
};
