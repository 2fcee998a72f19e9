#pragma once
// The content of one comic list row: the cover with the finished mark on its corner, the title with
// the hot marker after its text, the author and the popularity. Its layout follows the main
// screen's width, whatever its own frame.
#include <memory>

#include "platform/foundation/Value.h"
#include "platform/ui/View.h"

namespace platform::ui {
class Button;
class ImageView;
class Label;
}  // namespace platform::ui

class BooksListItemView : public platform::ui::View {
public:
    static constexpr const char* kInitialText = "Pellivar";
    static constexpr const char* kUnknownPopularity = "未知";

    explicit BooksListItemView(const platform::Rect& frame);

    // Fills the row from a reply dictionary of the catalogue form (it has "bigbook_name") or the
    // search form: title, "作者:" and the author with each "@@" as two spaces, "人气：" and the
    // popularity (or "未知"), the finished mark for "progresstype" 0 (or missing), the cover from
    // "coverurl" over the placeholder. Missing and null values show as empty texts.
    void fillItem(const platform::Value& item);
    // Shows the hot marker placed after the title's text, or hides it.
    void setHot(bool hot);
    // Moves the hot marker 5 points after the end of the title's text.
    void refreshView();

    // The text of the author line for an author value ("@@" becomes two spaces).
    static std::string authorText(const platform::Value& author);
    // The text of the popularity line for an item.
    static std::string popularityText(const platform::Value& item);

    std::string className() const override { return "BooksListItemView"; }

    std::shared_ptr<platform::ui::View> coverFrameView;
    std::shared_ptr<platform::ui::ImageView> imageBtn;
    std::shared_ptr<platform::ui::Button> hotView;
    std::shared_ptr<platform::ui::ImageView> endView;
    std::shared_ptr<platform::ui::Label> titleLabel;
    std::shared_ptr<platform::ui::Label> authorLabel;
    std::shared_ptr<platform::ui::Label> statusLabel;
};
