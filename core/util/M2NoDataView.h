#pragma once
#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/View.h"

// The placeholder line of an empty list: a view as wide as the main screen and 30 points high,
// holding one centred label.
class M2NoDataView : public platform::ui::View {
public:
    // Grey text in system font 13.
    explicit M2NoDataView(const std::string& text);
    M2NoDataView(const std::string& text, const platform::Color& textColor, const platform::Font& font);

    void setText(const std::string& text);
    const std::shared_ptr<platform::ui::Label>& label() const { return label_; }
    std::string className() const override { return "M2NoDataView"; }

private:
    std::shared_ptr<platform::ui::Label> label_;
};
