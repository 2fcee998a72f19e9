#include "frame/PlaceholderScreen.h"

#include <algorithm>

#include "core/util/ValuePath.h"
#include "platform/ui/Label.h"

namespace ui = platform::ui;

PlaceholderScreen::PlaceholderScreen(ScreenKind kind, platform::Value params) : kind_(kind), params_(std::move(params)) {}

// Text values go in bare and other values as their JSON form, so WallPaperOrDIYList with
// {"category": 3} reads "WallPaperOrDIYList", then "category: 3". Null parameters add no line.
std::string PlaceholderScreen::describe(ScreenKind kind, const platform::Value& params) {
    std::string text = ScreenRegistry::kindName(kind);
    if (params.is_object()) {
        for (const auto& [key, value] : params.items())
            text += "\n" + key + ": " + (value.is_string() ? value.get<std::string>() : value.dump());
    } else if (!params.is_null()) {
        text += "\n" + params.dump();
    }
    return text;
}

void PlaceholderScreen::viewDidLoad() {
    BaseVC::viewDidLoad();
    std::string title = ScreenRegistry::kindName(kind_);
    if (params_.is_object()) {
        // The order sets the priority, and an empty text falls through to the next key; without a
        // usable one the kind's name stays.
        for (const char* key : {"titleStr", "name", "sectiontitle"}) {
            auto text = strValue(params_, key);
            if (text && !text->empty()) {
                title = *text;
                break;
            }
        }
    }
    setNavigationTitle(title);

    // Below the navigation bar (64 points with the status bar), with a margin.
    const double margin = 16, top = 64 + margin;
    const double width = view()->width() - 2 * margin;
    description_ = ui::make<ui::Label>(ui::Rect{margin, top, width, 0});
    description_->setNumberOfLines(0);
    description_->setLineBreakMode(ui::LineBreakMode::WordWrapping);
    description_->setFont(platform::Font::systemFontOfSize(15));
    description_->setTextColor(platform::Color::rgb(51, 51, 51));
    description_->setText(describe(kind_, params_));
    double height = description_->sizeThatFits({width, 0}).height;
    // A 568-point-high view leaves at most 568 - 80 - 16 = 472 points; longer text is cut there.
    // The inner max keeps the height from going negative in a very short view.
    description_->setHeight(std::min(height, std::max(0.0, view()->height() - top - margin)));
    view()->addSubview(description_);
}
