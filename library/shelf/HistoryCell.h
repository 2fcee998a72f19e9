#pragma once
// The row of the shelf's list layout: one comic or advertisement with its cover, name, the chapter
// read last, the latest chapter, a new-chapter badge, the advertisement's corner mark and an action
// button. The button shows in edit mode (remove the row); otherwise it continues a read comic (or
// opens its circle) and is hidden for an unread comic and for an advertisement.
#include <functional>
#include <memory>
#include <string>

#include "library/shelf/BookShelfBookItem.h"
#include "platform/graphics/Image.h"
#include "platform/ui/TableViewCell.h"

class RoundCornerImageView;
namespace platform::ui {
class Button;
class Control;
class ImageView;
class Label;
}  // namespace platform::ui

class HistoryCell : public platform::ui::TableViewCell {
public:
    static constexpr const char* kNibName = "HistoryCell";
    static constexpr const char* kNotRead = "未看";
    static constexpr const char* kNoLatestChapter = "获取最近更新失败";

    HistoryCell();
    // Registers the cell's interface description (once).
    static void registerNib();
    // A cell from the interface description, styled.
    static std::shared_ptr<HistoryCell> createWithXib();

    bool isEditMode = false;
    std::function<void(const std::string& bigBookId, bool isEditMode)> buttonClickBlock;

    std::shared_ptr<RoundCornerImageView> coverImageView;
    std::shared_ptr<platform::ui::Label> bookNameLabel;
    std::shared_ptr<platform::ui::Label> readTitleLabel;
    std::shared_ptr<platform::ui::Label> updataLabel;
    std::shared_ptr<platform::ui::Button> readBtn;
    std::shared_ptr<platform::ui::ImageView> updateNewImageView;
    std::shared_ptr<platform::ui::Label> adTitleLabel;
    platform::Image coverPHImage;

    void setIsEditMode(bool on) { isEditMode = on; }
    // One-time styling.
    void awakeFromNib();
    // Fills the row from the item; the index path and the segment are not used.
    void contentItem(const std::shared_ptr<BookShelfBookItem>& item, platform::ui::IndexPath atIndexPath, int withViewName);
    // The action button's touch: reports the button's tag (the comic id) and the edit mode.
    void touchBtnSkip(platform::ui::Control& sender);
    void setSelected(bool selected, bool animated = false) override;

    // The latest chapter's text colour when new chapters came out, and otherwise.
    static platform::Color newChaptersColour();
    static platform::Color plainChaptersColour();

    void layoutSubviews() override;
    std::string className() const override { return "HistoryCell"; }

private:
    double coverTop() const;
    double coverHeight() const;
    double nameTop() const;
};
