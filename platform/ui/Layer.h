#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/BezierPath.h"
#include "platform/ui/UITypes.h"

namespace platform::ui {

class View;

// The drawing properties of a view that live on its layer: corners, border, shadow, clipping and
// extra sublayers.
class Layer {
public:
    Layer() = default;
    virtual ~Layer() = default;

    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double r) { cornerRadius_ = r; }
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double w) { borderWidth_ = w; }
    Color borderColor() const { return borderColor_; }
    void setBorderColor(const Color& c) { borderColor_ = c; }
    bool masksToBounds() const { return masksToBounds_; }
    void setMasksToBounds(bool m) { masksToBounds_ = m; }
    Color backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const Color& c) { backgroundColor_ = c; }

    Color shadowColor() const { return shadowColor_; }
    void setShadowColor(const Color& c) { shadowColor_ = c; }
    double shadowOpacity() const { return shadowOpacity_; }
    void setShadowOpacity(double o) { shadowOpacity_ = o; }
    Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(Size s) { shadowOffset_ = s; }
    double shadowRadius() const { return shadowRadius_; }
    void setShadowRadius(double r) { shadowRadius_ = r; }

    // A layer of its own (not a view's) has a frame of its own.
    Rect frame() const { return frame_; }
    void setFrame(const Rect& f) { frame_ = f; }
    // Picture contents drawn over the background.
    const Image& contents() const { return contents_; }
    void setContents(Image image) { contents_ = std::move(image); }

    const std::vector<std::shared_ptr<Layer>>& sublayers() const { return sublayers_; }
    void addSublayer(std::shared_ptr<Layer> layer);
    void insertSublayer(std::shared_ptr<Layer> layer, std::size_t index);
    void removeFromSuperlayer();
    Layer* superlayer() const { return superlayer_; }

    // The view whose layer this is, or none.
    View* owningView() const { return view_; }
    // Stops every running animation of the owning view; their completions learn they did not finish.
    void removeAllAnimations();

    // A transition added to the layer (the platform's transition animation): the headless layer
    // keeps it under its key, a later one with the same key replacing it.
    struct Transition {
        std::string type;  // "fade", "push", ...
        double startProgress = 0;
        double endProgress = 1;
        double duration = 0;
    };
    void addTransition(const Transition& transition, const std::string& key) { transitions_[key] = transition; }
    // The transition under the key, or none.
    const Transition* transitionForKey(const std::string& key) const {
        auto it = transitions_.find(key);
        return it == transitions_.end() ? nullptr : &it->second;
    }

private:
    friend class View;
    double cornerRadius_ = 0;
    double borderWidth_ = 0;
    Color borderColor_ = Color::black();
    bool masksToBounds_ = false;
    Color backgroundColor_ = Color::clear();
    Color shadowColor_ = Color::black();
    double shadowOpacity_ = 0;
    Size shadowOffset_{0, -3};
    double shadowRadius_ = 3;
    Rect frame_;
    Image contents_;
    std::vector<std::shared_ptr<Layer>> sublayers_;
    Layer* superlayer_ = nullptr;
    View* view_ = nullptr;
    std::map<std::string, Transition> transitions_;
};

// A layer that fills and strokes a path.
class ShapeLayer : public Layer {
public:
    const platform::BezierPath& path() const { return path_; }
    void setPath(platform::BezierPath p) { path_ = std::move(p); }
    Color fillColor() const { return fillColor_; }
    void setFillColor(const Color& c) { fillColor_ = c; }
    Color strokeColor() const { return strokeColor_; }
    void setStrokeColor(const Color& c) { strokeColor_ = c; }
    double lineWidth() const { return lineWidth_; }
    void setLineWidth(double w) { lineWidth_ = w; }

private:
    platform::BezierPath path_;
    Color fillColor_ = Color::black();
    Color strokeColor_ = Color::clear();
    double lineWidth_ = 1;
};

}  // namespace platform::ui
