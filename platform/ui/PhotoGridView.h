#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/AlbumAsset.h"
#include "platform/ui/ScrollView.h"

namespace platform::ui {

class Button;
class ImageView;
class Label;

// The album's pictures as a scrolling grid of square cells, four to a row, the way the album
// pickers show them. Each cell is a button tagged with its position + 1 (a script's `tap #N` taps the
// N-th picture); its picture is decoded off the main loop and set when it arrives. A cell can carry
// a mark (a selection number or a check) in its corner.
class PhotoGridView : public ScrollView {
public:
    static constexpr int kColumns = 4;
    static constexpr double kGap = 2;

    explicit PhotoGridView(const Rect& frame);

    void setAssets(std::vector<AlbumAsset> assets);
    const std::vector<AlbumAsset>& assets() const { return assets_; }
    std::shared_ptr<Button> cellAtIndex(std::size_t index) const;
    // What a tap on a cell does.
    void setCellTapped(std::function<void(std::size_t index)> tapped) { tapped_ = std::move(tapped); }
    // The mark in the cell's corner; the empty text hides it.
    void setMark(std::size_t index, const std::string& mark);
    std::string markAtIndex(std::size_t index) const;

    void layoutSubviews() override;
    std::string className() const override { return "PhotoGridView"; }

private:
    struct Cell {
        std::shared_ptr<Button> button;
        std::shared_ptr<ImageView> picture;  // the picture filling the square, cut to it
        std::shared_ptr<Label> mark;
    };
    void loadThumbnails();

    std::vector<AlbumAsset> assets_;
    std::vector<Cell> cells_;
    std::function<void(std::size_t)> tapped_;
    unsigned generation_ = 0;  // thumbnails of an earlier set of assets are dropped
};

}  // namespace platform::ui
