#pragma once
// One comic on a user's server-side shelf, 108 points high: cover, name, author, newest chapter
// and a collect button whose background shows whether the comic is on the reader's own shelf.
// Made from its interface description; the page registers it under "PersonCollectComicCell".
// Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

class PersonCollectModel;

namespace platform::ui {
class Button;
class ImageView;
class Label;
}  // namespace platform::ui

class PersonCollectComicCell : public platform::ui::TableViewCell {
public:
    static constexpr const char* kNibName = "PersonCollectComicCell";
    static constexpr const char* kImageCollect = "person_collect_comic";
    static constexpr const char* kImageCollected = "person_yet_collect_book";
    static constexpr double kRowHeight = 108;

    explicit PersonCollectComicCell(std::string reuseIdentifier = kNibName);
    static std::shared_ptr<PersonCollectComicCell> createWithXib();
    void awakeFromNib();

    // Fills the cell; the button shows "person_yet_collect_book" when the comic is on the reader's
    // shelf. A tap on the button hands the model to `collectBlock`; the page decides what the
    // button shows afterwards.
    void contentItem(const std::shared_ptr<PersonCollectModel>& item, platform::ui::IndexPath indexPath);
    // The button's picture after a collect: "person_yet_collect_book" when it succeeded.
    void showCollected(bool collected);

    std::shared_ptr<platform::ui::ImageView> comicCoverImgView;
    std::shared_ptr<platform::ui::Label> comicNameLab, comicAuthorLab, comicUpdateLal;
    std::shared_ptr<platform::ui::Button> collectComicBtn;
    std::function<void(const std::shared_ptr<PersonCollectModel>&)> collectBlock;
    // The button's background picture as last set.
    std::string collectImageName;

    std::string className() const override { return "PersonCollectComicCell"; }

private:
    std::shared_ptr<PersonCollectModel> item_;
};
