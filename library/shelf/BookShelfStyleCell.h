#pragma once
// One row of the shelf's cover grid: n covers (4 on an iPad, 3 elsewhere) tagged 200 onwards. The
// row's tag is the index of its first item in the host's list. Each fill replaces the items, the
// tag, the action wiring and `selectArray` (the items marked in this row since it was filled); the
// host reacts through the action blocks.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "library/shelf/BookShelfBookItem.h"
#include "platform/ui/TableViewCell.h"

class BookShelfStyleCellItemView;

class BookShelfStyleCell : public platform::ui::TableViewCell {
public:
    static constexpr long kFirstItemTag = 200;

    using Items = std::vector<std::shared_ptr<BookShelfBookItem>>;

    BookShelfStyleCell();
    static std::shared_ptr<BookShelfStyleCell> initWithStyle(Style style, const std::string& reuseIdentifier);

    // Covers per row on this device.
    static int itemsPerRow();
    // Width of a cover view: 160 on an iPad, else (W - 50) / 3.
    static double itemWidth();

    bool isSelectDelete = false;
    bool isAllSelected = false;
    Items selectArray;

    std::function<void(const std::string& bigBookId)> itemTapBlock;
    std::function<void(const std::shared_ptr<AdvertiseItem>& item)> ADBlock;
    std::function<void(const std::shared_ptr<platform::NativeAdLoader>& nativeAd,
                       const std::shared_ptr<platform::NativeAdRecord>& adData)> gdtAdBlock;
    std::function<void(const std::shared_ptr<BookShelfBookItem>& item)> editModeSelectBlock;
    std::function<void(const std::shared_ptr<BookShelfBookItem>& item, long index)> deleteBlock;

    void setIsSelectDelete(bool on) { isSelectDelete = on; }
    // Fills the row from the host's list: `firstIndex` of the first item, up to n items. The
    // segment is not used by the row.
    void setCell(long firstIndex, const Items& data, int viewName);
    // Wires one cover's tap, edit-mode selection and long press to the item.
    void configActionEvnetBlockForItemView(const std::shared_ptr<BookShelfStyleCellItemView>& itemView,
                                           const std::shared_ptr<BookShelfBookItem>& model);

    std::shared_ptr<BookShelfStyleCellItemView> itemView(int index) const;
    const Items& items() const { return items_; }
    std::string className() const override { return "BookShelfStyleCell"; }

private:
    void coverTapped(const std::shared_ptr<BookShelfBookItem>& model);
    void editModeTapped(const std::weak_ptr<BookShelfStyleCellItemView>& view, const std::shared_ptr<BookShelfBookItem>& model);
    std::vector<std::shared_ptr<BookShelfStyleCellItemView>> itemViews_;
    Items items_;
};
