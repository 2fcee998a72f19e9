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
class PictureWait;

// The album's pictures as a scrolling grid of square cells, four to a row, the way the album
// pickers show them. Each cell is a button tagged with its position + 1 (a script's `tap #N` taps the
// N-th picture). A cell near the screen (the rows shown and a screen's height above and below)
// gets a thumbnail the size of the cell, decoded off the main loop, a few at a time, the cells on
// the screen first; a cell that moves away from it lets its thumbnail go, so a grid of any number of
// pictures holds a fixed number of thumbnails. A cell can carry a mark (a selection number or a
// check) in its corner.
class PhotoGridView : public ScrollView {
public:
    static constexpr int kColumns = 4;
    static constexpr double kGap = 2;
    // Thumbnails decoded at the same time.
    static constexpr std::size_t kConcurrentDecodes = 2;

    explicit PhotoGridView(const Rect& frame);

    void setAssets(std::vector<AlbumAsset> assets);
    const std::vector<AlbumAsset>& assets() const { return assets_; }
    std::shared_ptr<Button> cellAtIndex(std::size_t index) const;
    // What a tap on a cell does.
    void setCellTapped(std::function<void(std::size_t index)> tapped) { tapped_ = std::move(tapped); }
    // The mark in the cell's corner; the empty text hides it.
    void setMark(std::size_t index, const std::string& mark);
    std::string markAtIndex(std::size_t index) const;

    // The side of a thumbnail, in pixels: the cell's side at the screen's scale.
    int thumbnailPixelSide() const;

    void layoutSubviews() override;
    std::string className() const override { return "PhotoGridView"; }

protected:
    void contentOffsetDidChange() override;

private:
    struct Cell {
        std::shared_ptr<Button> button;
        std::shared_ptr<ImageView> picture;  // the picture filling the square, cut to it
        std::shared_ptr<Label> mark;
        bool loading = false;  // its thumbnail is being decoded
        bool failed = false;   // its file gave no picture
        std::shared_ptr<PictureWait> wait;  // while it is near the screen without its thumbnail
    };
    double cellSide() const;
    // The cells near the screen, the first and one past the last.
    std::pair<std::size_t, std::size_t> nearCells() const;
    // Lets the thumbnails of cells away from the screen go and starts decoding those of cells near it.
    void updateThumbnails();
    void thumbnailArrived(std::size_t index, unsigned generation, int side, platform::Image picture);

    std::vector<AlbumAsset> assets_;
    std::vector<Cell> cells_;
    std::function<void(std::size_t)> tapped_;
    unsigned generation_ = 0;  // thumbnails of an earlier set of assets are dropped
    std::size_t decoding_ = 0;  // thumbnails being decoded now
};

}  // namespace platform::ui
