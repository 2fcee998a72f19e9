/*
 * Lays out one table row, shows its selected and highlighted states, and reports taps to its
 * table. The labels and the picture view are made on first request inside the content view; each
 * new one asks for layout, and layoutSubviews then places whichever exist. Touches change only the
 * highlight here: the selected state arrives through setSelected.
 */
#include "platform/ui/TableViewCell.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace platform::ui {

TableViewCell::TableViewCell(Style style, std::string reuseIdentifier)
    : View(Rect{0, 0, 320, 44}), style_(style), reuseIdentifier_(std::move(reuseIdentifier)),
      contentView_(std::make_shared<View>(Rect{0, 0, 320, 44})) {
    setBackgroundColor(Color::white());
    addSubview(contentView_);
}

std::shared_ptr<Label> TableViewCell::textLabel() {
    if (!textLabel_) {
        textLabel_ = std::make_shared<Label>();
        contentView_->addSubview(textLabel_);
        setNeedsLayout();
    }
    return textLabel_;
}

// Null for the Default style, so callers must check the result. Subtitle details get a 12-point
// font, the other styles 17.
std::shared_ptr<Label> TableViewCell::detailTextLabel() {
    if (style_ == Style::Default) return nullptr;
    if (!detailTextLabel_) {
        detailTextLabel_ = std::make_shared<Label>();
        detailTextLabel_->setFont(Font::systemFontOfSize(style_ == Style::Subtitle ? 12 : 17));
        contentView_->addSubview(detailTextLabel_);
        setNeedsLayout();
    }
    return detailTextLabel_;
}

std::shared_ptr<ImageView> TableViewCell::imageView() {
    if (!imageView_) {
        imageView_ = std::make_shared<ImageView>();
        contentView_->addSubview(imageView_);
        setNeedsLayout();
    }
    return imageView_;
}

void TableViewCell::setBackgroundView(std::shared_ptr<View> v) {
    // The old view leaves before the new one goes in at index 0, behind the content view. Passing
    // null just removes the old one.
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(v);
    if (backgroundView_) {
        backgroundView_->setFrame(bounds());
        insertSubview(backgroundView_, 0);
    }
}

void TableViewCell::setSelected(bool selected, bool) {
    selected_ = selected;
    if (selectedBackgroundView_ && selectionStyle_ != SelectionStyle::None) {
        if (selected || highlighted_) {
            selectedBackgroundView_->setFrame(bounds());
            // Index 1 puts it just above the background view yet still below the content view.
            insertSubview(selectedBackgroundView_, backgroundView_ ? 1 : 0);
        } else {
            selectedBackgroundView_->removeFromSuperview();
        }
    }
}

void TableViewCell::setHighlighted(bool highlighted, bool) {
    highlighted_ = highlighted;
    if (textLabel_) textLabel_->setHighlighted(highlighted);
    if (detailTextLabel_) detailTextLabel_->setHighlighted(highlighted);
}

void TableViewCell::layoutSubviews() {
    Rect b = bounds();
    // A custom accessory view takes precedence over the accessory type. With a checkmark, a
    // 320-point row leaves 320 - 33 = 287 points for the content view.
    double accessoryWidth = accessoryView_ ? accessoryView_->width() + 15 : accessory_ != Accessory::None ? 33 : 0;
    contentView_->setFrame({0, 0, b.size.width - accessoryWidth, b.size.height});
    if (backgroundView_) backgroundView_->setFrame(b);
    double x = 15;
    // A picture view without an image takes no room, so the text starts at 15; a 30-point-wide
    // image moves it to 15 + 30 + 15 = 60.
    if (imageView_ && !imageView_->image().isNull()) {
        Size s = imageView_->image().size();
        imageView_->setFrame({15, (b.size.height - s.height) / 2, s.width, s.height});
        x = 15 + s.width + 15;
    }
    double w = contentView_->width() - x - 15;
    if (textLabel_) {
        // The title ends and the detail starts at mid-height: in a 44-point row they span 2 to 22
        // and 22 to 38.
        if (style_ == Style::Subtitle && detailTextLabel_) {
            textLabel_->setFrame({x, b.size.height / 2 - 20, w, 20});
            detailTextLabel_->setFrame({x, b.size.height / 2, w, 16});
        } else {
            textLabel_->setFrame({x, 0, w, b.size.height});
        }
    }
    // The other styles give both labels the same frame, and right alignment sets the detail apart.
    if (detailTextLabel_ && style_ != Style::Subtitle) {
        detailTextLabel_->setFrame({x, 0, w, b.size.height});
        detailTextLabel_->setTextAlignment(TextAlignment::Right);
    }
}

EdgeInsets TableViewCell::separatorInset() const {
    // An inset explicitly set to zero still counts as the cell's own.
    if (separatorInset_) return *separatorInset_;
    return table_ ? table_->separatorInset() : EdgeInsets{0, 15, 0, 0};
}

void TableViewCell::drawOverSubviews(platform::GraphicsContext& context, const Rect& rect) {
    if (table_) table_->drawSeparatorLine(context, rect.x(), rect.maxY(), rect.width(), separatorInset());
}

void TableViewCell::touchesBegan(const TouchList&, const TouchEvent&) {
    if (selectionStyle_ != SelectionStyle::None) setHighlighted(true);
}

void TableViewCell::touchesEnded(const TouchList& touches, const TouchEvent&) {
    setHighlighted(false);
    // A finger lifted outside the row only ends the highlight. The selection style is not
    // consulted here, so the table hears of taps on rows with style None too.
    if (table_ && !touches.empty() && bounds().contains(touches.front()->locationInView(this))) table_->cellTapped(this);
}

void TableViewCell::touchesCancelled(const TouchList&, const TouchEvent&) { setHighlighted(false); }

}  // namespace platform::ui
