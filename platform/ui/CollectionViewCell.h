#pragma once
#include <string>

#include "platform/ui/View.h"

namespace platform::ui {

class CollectionView;

// A reusable view of a collection view (a header, a footer, or the base of a cell).
class CollectionReusableView : public View {
public:
    using View::View;
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    void setReuseIdentifier(std::string id) { reuseIdentifier_ = std::move(id); }
    // Called before the collection view hands the view out again.
    virtual void prepareForReuse() {}
    std::string className() const override { return "CollectionReusableView"; }

private:
    std::string reuseIdentifier_;
};

// An item of a collection view: a content view, background views, selection and highlight. A tap on
// it (not taken by a control inside) selects it through its collection view.
class CollectionViewCell : public CollectionReusableView {
public:
    CollectionViewCell();
    explicit CollectionViewCell(const Rect& frame);

    std::shared_ptr<View> contentView() const { return contentView_; }
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool s) { selected_ = s; }
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool h) { highlighted_ = h; }
    std::shared_ptr<View> backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> v);
    std::shared_ptr<View> selectedBackgroundView() const { return selectedBackgroundView_; }
    void setSelectedBackgroundView(std::shared_ptr<View> v) { selectedBackgroundView_ = std::move(v); }

    void layoutSubviews() override;
    void touchesBegan(const TouchList& touches, const TouchEvent& event) override;
    void touchesEnded(const TouchList& touches, const TouchEvent& event) override;
    void touchesCancelled(const TouchList& touches, const TouchEvent& event) override;
    std::string className() const override { return "CollectionViewCell"; }

    void setCollection(CollectionView* c) { collection_ = c; }

private:
    std::shared_ptr<View> contentView_;
    std::shared_ptr<View> backgroundView_, selectedBackgroundView_;
    bool selected_ = false, highlighted_ = false;
    CollectionView* collection_ = nullptr;
};

}  // namespace platform::ui
