#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {

class View;

enum class LayoutAttribute { NotAnAttribute, Left, Right, Top, Bottom, Leading, Trailing, Width, Height, CenterX, CenterY, Baseline };
enum class LayoutRelation { LessThanOrEqual = -1, Equal = 0, GreaterThanOrEqual = 1 };

// One layout relation: first.attribute (relation) second.attribute × multiplier + constant. The items
// are held weakly. The headless platform keeps constraints as data (added, found, changed, removed)
// for screens and tests to read; it does not solve them into frames.
class LayoutConstraint {
public:
    static std::shared_ptr<LayoutConstraint> constraintWithItem(const std::shared_ptr<View>& first, LayoutAttribute firstAttribute,
                                                                LayoutRelation relation, const std::shared_ptr<View>& second,
                                                                LayoutAttribute secondAttribute, double multiplier, double constant);
    // The constraints of a visual format ("H:|-8-[a(==40)]-[b]-10-|", "V:[self(height)]"), with
    // metrics and views by name. Edges ("|") refer to the superview of the views. A format that does
    // not parse, or names an unknown view or metric, gives no constraints.
    static std::vector<std::shared_ptr<LayoutConstraint>> constraintsWithVisualFormat(
        const std::string& format, const std::map<std::string, double>& metrics,
        const std::map<std::string, std::shared_ptr<View>>& views);

    std::shared_ptr<View> firstItem() const { return first_.lock(); }
    std::shared_ptr<View> secondItem() const { return second_.lock(); }
    bool hasSecondItem() const { return hasSecond_; }
    LayoutAttribute firstAttribute() const { return firstAttribute_; }
    LayoutAttribute secondAttribute() const { return secondAttribute_; }
    LayoutRelation relation() const { return relation_; }
    double multiplier() const { return multiplier_; }
    double constant() const { return constant_; }
    void setConstant(double c) { constant_ = c; }
    double priority() const { return priority_; }
    void setPriority(double p) { priority_ = p; }
    const std::string& identifier() const { return identifier_; }
    void setIdentifier(std::string id) { identifier_ = std::move(id); }

private:
    std::weak_ptr<View> first_, second_;
    bool hasSecond_ = false;
    LayoutAttribute firstAttribute_ = LayoutAttribute::NotAnAttribute;
    LayoutAttribute secondAttribute_ = LayoutAttribute::NotAnAttribute;
    LayoutRelation relation_ = LayoutRelation::Equal;
    double multiplier_ = 1;
    double constant_ = 0;
    double priority_ = 1000;
    std::string identifier_;
};

}  // namespace platform::ui
