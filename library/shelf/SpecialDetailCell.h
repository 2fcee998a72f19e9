#pragma once
// A row of the empty shelf's recommended comics: 3 tiles side by side (4 on an iPad, each 150
// wide there). A tap on a tile's cover reports the comic's id.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/ui/TableViewCell.h"

class SpecialDetailCellItem;

class SpecialDetailCell : public platform::ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "SpecialDetailCell";
    static constexpr long kFirstTileTag = 200;

    SpecialDetailCell();
    static std::shared_ptr<SpecialDetailCell> initWithStyle(Style style, const std::string& reuseIdentifier);

    long long classItemNum = 3;
    double ItemFrameW = 0;
    double ItemFrameH = 0;
    double ItemIndex = 0;
    std::function<void(const std::string& bigBookId)> skipBlock;

    // Fills the tiles from the recommendations given (dictionaries with "bigbook_id",
    // "bigbook_name", "coverurl"); tiles beyond them are hidden.
    void setCell(long firstIndex, const std::vector<platform::Value>& data);

    std::shared_ptr<SpecialDetailCellItem> tile(int index) const;
    std::string className() const override { return "SpecialDetailCell"; }

private:
    void tileTapped(std::size_t index);
    std::vector<std::shared_ptr<SpecialDetailCellItem>> tiles_;
    std::vector<platform::Value> data_;
};
