/*
 * Lays out a fixed set of tiles when the row is built and refills them each time setCell runs. The
 * constructor derives the tile count, size and gap from the screen; setCell stores the data and
 * shows or hides tiles to suit it. A cover tap carries only the tile's position, and tileTapped
 * looks the comic up in the stored data, so the handlers survive a refill unchanged.
 */
#include "library/shelf/SpecialDetailCell.h"

#include "core/util/M2DeviceHelper.h"
#include "core/util/RoundCornerImageView.h"
#include "core/util/UIViewCO.h"
#include "core/util/ValuePath.h"
#include "library/shelf/SpecialDetailCellItem.h"
#include "platform/device/Screen.h"
#include "platform/net/ImageViewWebCache.h"
#include "platform/ui/Label.h"

namespace ui = platform::ui;

namespace {
const char* const kCoverTapWiredKey = "SpecialDetailCell.coverTap";
}  // namespace

std::shared_ptr<SpecialDetailCell> SpecialDetailCell::initWithStyle(Style, const std::string& reuseIdentifier) {
    auto cell = std::make_shared<SpecialDetailCell>();
    cell->setReuseIdentifier(reuseIdentifier);
    return cell;
}

SpecialDetailCell::SpecialDetailCell() : ui::TableViewCell(Style::Default, kReuseIdentifier) {
    const double screenWidth = platform::Screen::bounds().width;
    const bool pad = M2DeviceHelper::isIpadSeries();
    classItemNum = pad ? 4 : 3;
    ItemFrameW = pad ? 150 : (screenWidth - 50) / static_cast<double>(classItemNum);
    ItemFrameH = ItemFrameW * 1.3;
    // The gap is what remains after the tiles and two side margins of 15, split over one more gap
    // than there are tiles. On a phone 375 wide, a tile is (375 - 50) / 3 = 108.3, the gap is (375
    // - 325 - 30) / 4 = 5 and the first tile starts at 5 + 15 = 20.
    ItemIndex = (screenWidth - static_cast<double>(classItemNum) * ItemFrameW - 30) / static_cast<double>(classItemNum + 1);
    setSelectionStyle(SelectionStyle::None);
    contentView()->setBackgroundColor(platform::Color::clear());
    for (long long i = 0; i < classItemNum; ++i) {
        const double x = static_cast<double>(i) * (ItemFrameW + ItemIndex) + ItemIndex + 15;
        auto tile = ui::make<SpecialDetailCellItem>(ui::Rect{x, 0, ItemFrameW, ItemFrameH});
        tile->setTag(kFirstTileTag + static_cast<long>(i));
        tile->coverImage->setContentMode(ui::ContentMode::ScaleAspectFit);
        contentView()->addSubview(tile);
        tiles_.push_back(tile);
    }
}

std::shared_ptr<SpecialDetailCellItem> SpecialDetailCell::tile(int index) const {
    if (index < 0 || index >= static_cast<int>(tiles_.size())) return nullptr;
    return tiles_[static_cast<std::size_t>(index)];
}

void SpecialDetailCell::tileTapped(std::size_t index) {
    // data_ can be shorter than the row of tiles, so the position is checked before it is used.
    if (index >= data_.size() || !skipBlock) return;
    // A recommendation without an id opens nothing.
    const auto id = strValue(data_[index], "bigbook_id");
    if (!id || id->empty()) return;
    auto block = skipBlock;
    block(*id);
}

void SpecialDetailCell::setCell(long firstIndex, const std::vector<platform::Value>& data) {
    setTag(firstIndex);
    data_ = data;
    // shared_from_this() needs a cell already owned by a shared pointer, which is why the taps are
    // wired here and not in the constructor.
    std::weak_ptr<SpecialDetailCell> weak = std::static_pointer_cast<SpecialDetailCell>(shared_from_this());
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        const auto& tile = tiles_[i];
        if (i >= data.size()) {
            tile->setHidden(true);
            continue;
        }
        const auto& comic = data[i];
        tile->setHidden(false);
        platform::net::setImageWithURL(tile->coverImage, strValue(comic, "coverurl", ""), tile->coverPHImage);
        tile->titleLabel->setText(strValue(comic, "bigbook_name", ""));
        // The cover's tap is added once and reports the comic the tile shows then.
        if (!tile->coverImage->hasAssociated(kCoverTapWiredKey)) {
            tile->coverImage->associated(kCoverTapWiredKey) = true;
            addTagEvenBlock(*tile->coverImage, [weak, i](ui::View&) {
                if (auto self = weak.lock()) self->tileTapped(i);
            });
        }
    }
}
