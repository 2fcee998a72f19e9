#include "platform/ui/ViewRenderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/device/Screen.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/PangoText.h"
#include "platform/runtime/Clock.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"

namespace platform::ui {
namespace {

using platform::GraphicsContext;
using platform::TextStyle;

double screenScale(double scale) { return scale > 0 ? scale : std::max(1.0, platform::Screen::scale()); }

TextStyle::Alignment alignmentOf(TextAlignment a) {
    switch (a) {
        case TextAlignment::Center: return TextStyle::Alignment::Center;
        case TextAlignment::Right: return TextStyle::Alignment::Right;
        case TextAlignment::Justified: return TextStyle::Alignment::Justified;
        default: return TextStyle::Alignment::Left;
    }
}

void applyLineBreak(LineBreakMode mode, TextStyle& style) {
    switch (mode) {
        case LineBreakMode::WordWrapping: style.wrap = TextStyle::Wrap::Word; break;
        case LineBreakMode::CharWrapping: style.wrap = TextStyle::Wrap::Char; break;
        case LineBreakMode::Clipping: break;
        case LineBreakMode::TruncatingHead: style.truncation = TextStyle::Truncation::Head; break;
        case LineBreakMode::TruncatingMiddle: style.truncation = TextStyle::Truncation::Middle; break;
        case LineBreakMode::TruncatingTail: style.truncation = TextStyle::Truncation::Tail; break;
    }
}

// Text centred vertically in the rectangle, as labels and text fields show it.
void drawTextIn(GraphicsContext& ctx, const std::string& text, Font font, const Color& color, const Rect& r,
                TextStyle style, bool shrinkToFit = false, double minimumScale = 0) {
    if (text.empty() || color.isClear()) return;
    Size box{r.width(), r.height()};
    if (shrinkToFit && style.numberOfLines == 1) {
        Size wide = platform::PangoText::measure(text, font, {0, 0}, style);
        if (wide.width > box.width && wide.width > 0) {
            double factor = std::max(minimumScale > 0 ? minimumScale : 0.1, box.width / wide.width);
            font = font.withSize(font.size * factor);
        }
    }
    Size used = platform::PangoText::measure(text, font, box, style);
    double y = r.y() + (r.height() - used.height) / 2;
    ctx.drawText(text, font, color, {r.x(), y, r.width(), std::max(r.height(), used.height)}, style);
}

void drawLabel(const Label& label, GraphicsContext& ctx, const Rect& b) {
    TextStyle style;
    style.alignment = alignmentOf(label.textAlignment());
    style.numberOfLines = label.numberOfLines();
    style.lineSpacing = label.lineSpacing();
    applyLineBreak(label.lineBreakMode(), style);
    if (label.hasAttributedText()) style.runs = label.attributedText().textRuns();
    Color color = label.isHighlighted() && !label.highlightedTextColor().isClear() ? label.highlightedTextColor()
                                                                                 : label.textColor();
    if (!label.isEnabled()) color = color.withAlpha(color.alpha * 0.45);
    drawTextIn(ctx, label.text(), label.font(), color, b, style, label.adjustsFontSizeToFitWidth(),
               label.minimumScaleFactor());
}

void drawTextField(const TextField& field, GraphicsContext& ctx, const Rect& b) {
    if (field.borderStyle() == TextField::BorderStyle::RoundedRect) {
        ctx.fillPath(platform::BezierPath::roundedRect(b, 5), Color::white());
        ctx.strokeInsideRoundedRect(b, 5, Color::rgb(204, 204, 204), 0.5);
    } else if (field.borderStyle() == TextField::BorderStyle::Line ||
               field.borderStyle() == TextField::BorderStyle::Bezel) {
        ctx.strokeInsideRoundedRect(b, 0, Color::rgb(128, 128, 128), 1);
    }
    TextStyle style;
    style.alignment = alignmentOf(field.textAlignment());
    style.numberOfLines = 1;
    style.truncation = TextStyle::Truncation::Tail;
    Rect inner = field.borderStyle() == TextField::BorderStyle::None ? b : b.insetBy(7, 0);
    if (field.showsPlaceholder())
        drawTextIn(ctx, field.placeholder(), field.font(), field.placeholderColor(), inner, style);
    else
        drawTextIn(ctx, field.text(), field.font(), field.textColor(), inner, style);
}

// Text from the top-left corner of the rectangle down, wrapped at word boundaries.
void drawTextFromTop(GraphicsContext& ctx, const std::string& text, const Font& font, const Color& color, const Rect& r,
                     TextAlignment alignment) {
    if (text.empty() || color.isClear() || r.width() <= 0) return;
    TextStyle style;
    style.alignment = alignmentOf(alignment);
    style.numberOfLines = 0;
    style.wrap = TextStyle::Wrap::Word;
    Size used = platform::PangoText::measure(text, font, {r.width(), 0}, style);
    ctx.drawText(text, font, color, {r.x(), r.y(), r.width(), std::max(r.height(), used.height)}, style);
}

// A text view's text, or its placeholder while it is empty, inside its insets (the bounds' origin
// is the scrolled offset, so the text moves with it).
void drawTextView(const TextView& textView, GraphicsContext& ctx) {
    const EdgeInsets inset = textView.textContainerInset();
    const Size size = textView.bounds().size;
    // The line fragment's padding of 5 points on either side, as on the phone.
    const Rect r{inset.left + 5, inset.top, size.width - inset.left - inset.right - 10, 0};
    if (textView.showsPlaceholder())
        drawTextFromTop(ctx, textView.placeholder(), textView.font(), textView.placeholderColor(), r,
                        textView.textAlignment());
    else
        drawTextFromTop(ctx, textView.text(), textView.font(), textView.textColor(), r, textView.textAlignment());
}

// The text of the page a web view shows, in the browser's default look.
void drawWebView(const WebView& web, GraphicsContext& ctx, const Rect& b) {
    drawTextFromTop(ctx, web.displayedText(), Font::systemFontOfSize(15), Color::rgb(85, 85, 85), b.insetBy(8, 8),
                    TextAlignment::Left);
}

// A switch as the phone shows it: a pill in its on tint with the knob on the right, or outlined in
// light grey with the knob on the left.
void drawSwitch(const Switch& onOff, GraphicsContext& ctx, const Rect& b) {
    const double radius = b.height() / 2;
    const auto pill = platform::BezierPath::roundedRect(b, radius);
    if (onOff.isOn()) ctx.fillPath(pill, onOff.onTintColor());
    else ctx.strokeInsideRoundedRect(b, radius, Color::rgb(229, 229, 229), 1.5);
    const double knob = b.height() - 4;
    const double x = onOff.isOn() ? b.maxX() - 2 - knob : b.x() + 2;
    const Rect k{x, b.y() + 2, knob, knob};
    ctx.fillPath(platform::BezierPath::roundedRect(k, knob / 2), onOff.thumbTintColor());
    ctx.strokeInsideRoundedRect(k, knob / 2, Color::rgb(210, 210, 210), 0.5);
}

// A slider as the phone shows it: a thin track in the minimum tint up to the thumb's centre and the
// maximum tint after it, under a white round thumb (or the thumb's picture).
void drawSlider(const Slider& slider, GraphicsContext& ctx, const Rect& b) {
    const Rect t = slider.thumbRect();
    const Rect thumb{b.x() + t.x(), b.y() + t.y(), t.width(), t.height()};
    const double track = 2;
    const double y = thumb.midY() - track / 2;
    const double start = b.x() + Slider::thumbSize / 2, end = b.maxX() - Slider::thumbSize / 2;
    if (thumb.midX() > start)
        ctx.fillPath(platform::BezierPath::roundedRect({start, y, thumb.midX() - start, track}, 1),
                     slider.minimumTrackTintColor());
    if (end > thumb.midX())
        ctx.fillPath(platform::BezierPath::roundedRect({thumb.midX(), y, end - thumb.midX(), track}, 1),
                     slider.maximumTrackTintColor());
    const Image picture = slider.thumbImageForState(slider.state());
    if (!picture.isNull()) {
        const Size s = picture.size();
        ctx.drawImage(picture, {thumb.midX() - s.width / 2, thumb.midY() - s.height / 2, s.width, s.height});
        return;
    }
    const Rect knob = thumb.insetBy(2, 2);
    ctx.fillPath(platform::BezierPath::oval(knob), Color::white());
    ctx.strokeInsideRoundedRect(knob, knob.width() / 2, Color::rgb(210, 210, 210), 0.5);
}

void drawSpinner(const ActivityIndicatorView& spinner, GraphicsContext& ctx, const Rect& b) {
    double radius = std::min(b.width(), b.height()) / 2;
    if (radius <= 0) return;
    Point c = b.center();
    for (int i = 0; i < 12; ++i) {
        double angle = i * M_PI / 6;
        platform::BezierPath spoke;
        spoke.moveTo({c.x + std::cos(angle) * radius * 0.5, c.y + std::sin(angle) * radius * 0.5});
        spoke.lineTo({c.x + std::cos(angle) * radius * 0.95, c.y + std::sin(angle) * radius * 0.95});
        Color color = spinner.color();
        ctx.strokePath(spoke, color.withAlpha(color.alpha * (0.25 + 0.75 * i / 11.0)), radius * 0.16);
    }
}

void drawLayer(const Layer& layer, GraphicsContext& ctx) {
    ctx.saveState();
    Rect f = layer.frame();
    ctx.translate(f.x(), f.y());
    Rect local{0, 0, f.width(), f.height()};
    if (!layer.backgroundColor().isClear())
        ctx.fillPath(platform::BezierPath::roundedRect(local, layer.cornerRadius()), layer.backgroundColor());
    if (!layer.contents().isNull()) ctx.drawImage(layer.contents(), local);
    if (auto* shape = dynamic_cast<const ShapeLayer*>(&layer)) {
        ctx.fillPath(shape->path(), shape->fillColor());
        ctx.strokePath(shape->path(), shape->strokeColor(), shape->lineWidth());
    }
    for (const auto& sub : layer.sublayers()) drawLayer(*sub, ctx);
    ctx.strokeInsideRoundedRect(local, layer.cornerRadius(), layer.borderColor(), layer.borderWidth());
    ctx.restoreState();
}

// A picture as an image view shows it: a template picture in the view's tint colour.
void drawPicture(const View& view, const Image& image, GraphicsContext& ctx, const Rect& r) {
    ctx.drawImage(image, r, view.tintColor());
}

// Page dots centred in the bounds, 16 points apart: the current page's in its colour, the others in
// theirs (or the thumb pictures).
void drawPageControl(const PageControl& pages, GraphicsContext& ctx, const Rect& b) {
    int n = pages.numberOfPages();
    if (n <= 0 || !pages.showsIndicators()) return;
    double step = pages.usesThumbImages() && pages.thumbSpacing() > 0 ? pages.thumbSpacing() : 16;
    double x0 = b.midX() - step * n / 2;
    for (int i = 0; i < n; ++i) {
        bool current = i == pages.currentPage();
        Point c{x0 + step * (i + 0.5), b.midY()};
        const Image& thumb = current ? pages.currentThumbImage() : pages.thumbImage();
        if (pages.usesThumbImages() && !thumb.isNull()) {
            Size s = thumb.size();
            ctx.drawImage(thumb, {c.x - s.width / 2, c.y - s.height / 2, s.width, s.height});
            continue;
        }
        Color color = current ? pages.currentPageIndicatorTintColor() : pages.pageIndicatorTintColor();
        ctx.fillPath(platform::BezierPath::roundedRect({c.x - 3.5, c.y - 3.5, 7, 7}, 3.5), color);
    }
}

void drawTree(View& view, GraphicsContext& ctx, bool placeInSuperview) {
    // What the screen shows: the values of running animations at the clock's time.
    const ViewAnimation::Presentation shown = ViewAnimation::presentationOf(view);
    if (view.isHidden() || shown.alpha < 0.01) return;
    ctx.saveState();
    // The view draws in its own bounds; while its size is animated, that drawing is stretched to the
    // size on show.
    const Rect model = view.bounds();
    const Rect b{shown.bounds.origin, model.size};
    if (placeInSuperview) {
        ctx.translate(shown.center.x, shown.center.y);
        ctx.concat(shown.transform);
        if (!(shown.bounds.size == model.size) && model.width() > 0 && model.height() > 0)
            ctx.scaleBy(shown.bounds.width() / model.width(), shown.bounds.height() / model.height());
        ctx.translate(-b.width() / 2 - b.x(), -b.height() / 2 - b.y());
    } else {
        ctx.translate(-b.x(), -b.y());
    }
    bool faded = shown.alpha < 0.999;
    if (faded) ctx.beginTransparencyLayer(shown.alpha);

    const Layer& layer = view.layer();
    double radius = layer.cornerRadius();
    Color background = shown.backgroundColor.isClear() ? layer.backgroundColor() : shown.backgroundColor;
    if (!background.isClear()) ctx.fillPath(platform::BezierPath::roundedRect(b, radius), background);
    if (!layer.contents().isNull()) ctx.drawImage(layer.contents(), b);

    ctx.saveState();
    if (view.clipsToBounds()) ctx.clipToRoundedRect(b, radius);
    if (auto* imageView = dynamic_cast<ImageView*>(&view)) {
        drawPicture(*imageView, imageView->displayedImage(), ctx, imageView->imageRect());
    } else if (auto* label = dynamic_cast<Label*>(&view)) {
        drawLabel(*label, ctx, b);
    } else if (auto* button = dynamic_cast<Button*>(&view)) {
        drawPicture(*button, button->currentBackgroundImage(), ctx, button->backgroundRectForBounds(b));
    } else if (auto* field = dynamic_cast<TextField*>(&view)) {
        drawTextField(*field, ctx, b);
    } else if (auto* onOff = dynamic_cast<Switch*>(&view)) {
        drawSwitch(*onOff, ctx, b);
    } else if (auto* slider = dynamic_cast<Slider*>(&view)) {
        drawSlider(*slider, ctx, b);
    } else if (auto* textView = dynamic_cast<TextView*>(&view)) {
        drawTextView(*textView, ctx);
    } else if (auto* web = dynamic_cast<WebView*>(&view)) {
        drawWebView(*web, ctx, b);
    } else if (auto* spinner = dynamic_cast<ActivityIndicatorView*>(&view)) {
        drawSpinner(*spinner, ctx, b);
    } else if (auto* pages = dynamic_cast<PageControl*>(&view)) {
        drawPageControl(*pages, ctx, b);
    }
    // A layer of a view sits in the view's bounds from their top-left corner.
    ctx.saveState();
    ctx.translate(b.x(), b.y());
    for (const auto& sub : layer.sublayers()) drawLayer(*sub, ctx);
    ctx.restoreState();
    for (const auto& sub : std::vector<std::shared_ptr<View>>(view.subviews())) drawTree(*sub, ctx, true);
    ctx.restoreState();

    ctx.strokeInsideRoundedRect(b, radius, layer.borderColor(), layer.borderWidth());
    if (faded) ctx.endTransparencyLayer();
    ctx.restoreState();
}

// An alert as the phone shows it: a dimmed screen and a white box with the title, the message and
// the buttons (side by side when there are two).
void drawAlert(const AlertView& alert, GraphicsContext& ctx, Size screen) {
    ctx.fillRect({0, 0, screen.width, screen.height}, Color{0, 0, 0, 0.4});
    const double width = 270, pad = 16, buttonHeight = 44;
    TextStyle centred;
    centred.alignment = TextStyle::Alignment::Center;
    Font titleFont = Font::boldSystemFontOfSize(17), messageFont = Font::systemFontOfSize(13);
    Size title = platform::PangoText::measure(alert.title(), titleFont, {width - 2 * pad, 0}, centred);
    Size message = platform::PangoText::measure(alert.message(), messageFont, {width - 2 * pad, 0}, centred);
    int buttons = alert.numberOfButtons();
    int rows = buttons == 2 ? 1 : buttons;
    double textHeight = pad + title.height + (message.height > 0 ? 4 + message.height : 0) + pad;
    double height = textHeight + rows * buttonHeight;
    Rect box{(screen.width - width) / 2, (screen.height - height) / 2, width, height};
    ctx.fillPath(platform::BezierPath::roundedRect(box, 13), Color::rgb(248, 248, 248));
    ctx.drawText(alert.title(), titleFont, Color::black(), {box.x() + pad, box.y() + pad, width - 2 * pad, title.height},
                 centred);
    ctx.drawText(alert.message(), messageFont, Color::black(),
                 {box.x() + pad, box.y() + pad + title.height + 4, width - 2 * pad, message.height}, centred);
    Color line = Color::rgb(219, 219, 223), blue = Color::rgb(0, 122, 255);
    for (int i = 0; i < buttons; ++i) {
        double bw = buttons == 2 ? width / 2 : width;
        double bx = box.x() + (buttons == 2 ? i * bw : 0);
        double by = box.y() + textHeight + (buttons == 2 ? 0 : i * buttonHeight);
        ctx.fillRect({bx, by, bw, 0.5}, line);
        if (buttons == 2 && i == 1) ctx.fillRect({bx, by, 0.5, buttonHeight}, line);
        Font font = i == alert.cancelButtonIndex() ? Font::boldSystemFontOfSize(17) : Font::systemFontOfSize(17);
        TextStyle one = centred;
        one.numberOfLines = 1;
        one.truncation = TextStyle::Truncation::Tail;
        drawTextIn(ctx, alert.buttonTitleAtIndex(i), font, blue, {bx + 4, by, bw - 8, buttonHeight}, one);
    }
}

// The status bar over the top 20 points: signal dots, the time in the middle and the battery, dark
// or light by the application's status bar style.
void drawStatusBar(GraphicsContext& ctx, double width) {
    const auto& app = Application::shared();
    if (app.isStatusBarHidden()) return;
    Color ink = app.statusBarStyle() == Application::StatusBarStyle::LightContent ? Color::white() : Color::black();
    for (int i = 0; i < 5; ++i)
        ctx.fillPath(platform::BezierPath::roundedRect({6.0 + i * 6.5, 7, 5.5, 5.5}, 2.75), ink);
    std::time_t now = std::chrono::system_clock::to_time_t(platform::Clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char time[8];
    std::snprintf(time, sizeof time, "%02d:%02d", local.tm_hour, local.tm_min);
    TextStyle centred;
    centred.alignment = TextStyle::Alignment::Center;
    centred.numberOfLines = 1;
    drawTextIn(ctx, time, Font::boldSystemFontOfSize(12), ink, {width / 2 - 40, 0, 80, 20}, centred);
    ctx.strokeInsideRoundedRect({width - 32, 5.5, 23, 10}, 2.5, ink, 1);
    ctx.fillPath(platform::BezierPath::roundedRect({width - 30, 7.5, 19, 6}, 1.2), ink);
    ctx.fillRect({width - 8.5, 8.5, 1.5, 4}, ink);
}

}  // namespace

void ViewRenderer::draw(View& view, GraphicsContext& context) {
    view.layoutIfNeeded();
    drawTree(view, context, true);
}

Image ViewRenderer::render(View& view, double scale) {
    view.layoutIfNeeded();
    GraphicsContext ctx(view.bounds().size, false, screenScale(scale));
    if (!ctx.isValid()) return {};
    drawTree(view, ctx, false);
    return ctx.image();
}

Image ViewRenderer::renderScreen(double scale) {
    auto bounds = platform::Screen::bounds();
    GraphicsContext ctx({bounds.width, bounds.height}, true, screenScale(scale));
    if (!ctx.isValid()) return {};
    for (const auto& window : Application::shared().windows()) {
        window->layoutIfNeeded();
        drawTree(*window, ctx, true);
    }
    drawStatusBar(ctx, bounds.width);
    if (auto alert = AlertView::topAlert()) drawAlert(*alert, ctx, {bounds.width, bounds.height});
    return ctx.image();
}

bool ViewRenderer::writePNG(const Image& image, const std::filesystem::path& path) {
    auto png = platform::ImageCodec::encodePNG(image);
    return png && platform::writeFileAtomically(path, *png, false);
}

bool ViewRenderer::writeViewPNG(View& view, const std::filesystem::path& path, double scale) {
    return writePNG(render(view, scale), path);
}

bool ViewRenderer::writeScreenPNG(const std::filesystem::path& path, double scale) {
    return writePNG(renderScreen(scale), path);
}

}  // namespace platform::ui
