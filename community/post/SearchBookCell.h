#pragma once
// A row of the comic picker, 81 points high: the cover with rounded corners, the comic's name, its
// author, "人气：" with its popularity, and the add mark ("v3_circle_add_sel" with a grey background
// while the row is touched, else "v3_circle_add_nor" on a clear one). No selection style.
#include <memory>

#include "core/net/SearchBookItem.h"
#include "platform/ui/TableViewCell.h"

namespace platform::ui {
class ImageView;
class Label;
}  // namespace platform::ui

class SearchBookCell : public platform::ui::TableViewCell {
public:
    static constexpr const char* kIdentifier = "SearchBookCell";
    static constexpr double kHeight = 81;

    SearchBookCell();

    void setItem(const SearchBookItem& item);
    const SearchBookItem& item() const { return item_; }
    void setHighlighted(bool highlighted, bool animated = false) override;

    std::shared_ptr<platform::ui::ImageView> coverImageView, indicatorImageView;
    std::shared_ptr<platform::ui::Label> bookNameLabel, bookAuthor, bookPraise;

private:
    SearchBookItem item_;
};
