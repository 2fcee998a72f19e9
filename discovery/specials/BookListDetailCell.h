#pragma once
// A comic of a book list's page, in a 110-point row: cover, title, author, popularity, publication
// state and the shelf button (selected while the comic is on the reader's shelf, as its stored row
// says whenever the row is filled).
#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace platform::ui {
class Button;
class ImageView;
class Label;
}  // namespace platform::ui

class SpecialComicModel;

class BookListDetailCell : public platform::ui::TableViewCell {
public:
    static constexpr const char* kNibName = "BookListDetailCell";
    static constexpr const char* kSerialising = "连载中";
    static constexpr const char* kFinished = "已完结";

    BookListDetailCell();
    static void registerNib();

    std::shared_ptr<platform::ui::ImageView> coverImageView;
    std::shared_ptr<platform::ui::Label> bookNameLabel;
    std::shared_ptr<platform::ui::Label> authorNameLabel;
    std::shared_ptr<platform::ui::Label> levelLabel;
    std::shared_ptr<platform::ui::Label> tipMesgLabel;
    std::shared_ptr<platform::ui::Button> collectButton;

    void refreshBookListDetailCellWithModel(const SpecialComicModel& model, platform::ui::IndexPath indexPath);
    void layoutSubviews() override;
    std::string className() const override { return "BookListDetailCell"; }
};
