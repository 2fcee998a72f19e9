#pragma once
#include <optional>
#include <string>

#include "platform/ui/View.h"

namespace platform::ui {

class ImageView;
class Label;
class TableView;

// A row of a table: a content view for the row's own views, optional text and detail labels and a
// picture, selection and highlight states, and a reuse identifier. A tap on the row (not taken by a
// control inside it) selects it through its table.
class TableViewCell : public View {
public:
    enum class Style { Default, Value1, Value2, Subtitle };
    enum class SelectionStyle { None, Blue, Gray, Default };
    enum class Accessory { None, DisclosureIndicator, DetailDisclosureButton, Checkmark };

    explicit TableViewCell(Style style = Style::Default, std::string reuseIdentifier = {});

    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    void setReuseIdentifier(std::string id) { reuseIdentifier_ = std::move(id); }
    Style style() const { return style_; }
    std::shared_ptr<View> contentView() const { return contentView_; }
    std::shared_ptr<Label> textLabel();
    std::shared_ptr<Label> detailTextLabel();
    std::shared_ptr<ImageView> imageView();

    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected, bool animated = false);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted, bool animated = false);
    SelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(SelectionStyle s) { selectionStyle_ = s; }
    Accessory accessoryType() const { return accessory_; }
    void setAccessoryType(Accessory a) { accessory_ = a; }
    std::shared_ptr<View> accessoryView() const { return accessoryView_; }
    void setAccessoryView(std::shared_ptr<View> v) { accessoryView_ = std::move(v); }
    std::shared_ptr<View> backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> v);
    std::shared_ptr<View> selectedBackgroundView() const { return selectedBackgroundView_; }
    void setSelectedBackgroundView(std::shared_ptr<View> v) { selectedBackgroundView_ = std::move(v); }
    // The insets of the row's separator line: the cell's own once set, else its table's.
    EdgeInsets separatorInset() const;
    void setSeparatorInset(const EdgeInsets& e) { separatorInset_ = e; }
    bool isEditing() const { return editing_; }
    virtual void setEditing(bool editing, bool animated = false) { (void)animated; editing_ = editing; }

    // Called before the table hands the cell out again.
    virtual void prepareForReuse() {}

    void layoutSubviews() override;
    // The separator line along the row's bottom, over the row's own views, as its table draws them.
    void drawOverSubviews(platform::GraphicsContext& context, const Rect& rect) override;
    void touchesBegan(const TouchList& touches, const TouchEvent& event) override;
    void touchesEnded(const TouchList& touches, const TouchEvent& event) override;
    void touchesCancelled(const TouchList& touches, const TouchEvent& event) override;
    std::string className() const override { return "TableViewCell"; }

    // The table the cell is shown in (set by the table).
    void setTable(TableView* t) { table_ = t; }
    TableView* table() const { return table_; }

private:
    Style style_;
    std::string reuseIdentifier_;
    std::shared_ptr<View> contentView_;
    std::shared_ptr<Label> textLabel_, detailTextLabel_;
    std::shared_ptr<ImageView> imageView_;
    bool selected_ = false, highlighted_ = false, editing_ = false;
    SelectionStyle selectionStyle_ = SelectionStyle::Default;
    Accessory accessory_ = Accessory::None;
    std::shared_ptr<View> accessoryView_, backgroundView_, selectedBackgroundView_;
    std::optional<EdgeInsets> separatorInset_;
    TableView* table_ = nullptr;
};

}  // namespace platform::ui
