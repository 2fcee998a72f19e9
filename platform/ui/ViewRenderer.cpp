#include "platform/ui/ViewRenderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>

#include "platform/device/Screen.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/PangoText.h"
#include "platform/runtime/Clock.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/KeyboardLayout.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TextDrawing.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/Window.h"

namespace platform::ui {
namespace {

using platform::GraphicsContext;
using platform::TextStyle;

double screenScale(double scale) { return scale > 0 ? scale : std::max(1.0, platform::Screen::scale()); }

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
    // The view's own content, in a drawing state of its own.
    ctx.saveState();
    view.drawRect(ctx, b);
    ctx.restoreState();
    // A layer of a view sits in the view's bounds from their top-left corner.
    ctx.saveState();
    ctx.translate(b.x(), b.y());
    for (const auto& sub : layer.sublayers()) drawLayer(*sub, ctx);
    ctx.restoreState();
    for (const auto& sub : std::vector<std::shared_ptr<View>>(view.subviews())) drawTree(*sub, ctx, true);
    ctx.saveState();
    view.drawOverSubviews(ctx, b);
    ctx.restoreState();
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
        TextDrawing::drawCentred(ctx, alert.buttonTitleAtIndex(i), font, blue, {bx + 4, by, bw - 8, buttonHeight}, one);
    }
}

// An action sheet as the phone shows it: a dimmed screen and, 8 points from its edges at the bottom,
// a white group of the title (when there is one) and the buttons, with the cancel button apart
// below it; each button's title in the sheet's colour for it.
void drawActionSheet(const ActionSheet& sheet, GraphicsContext& ctx, Size screen) {
    ctx.fillRect({0, 0, screen.width, screen.height}, Color{0, 0, 0, 0.4});
    const double margin = 8, rowHeight = 57, titleHeight = sheet.title().empty() ? 0 : 44;
    const Color fill = Color::rgb(248, 248, 248), line = Color::rgb(219, 219, 223);
    TextStyle one;
    one.alignment = TextStyle::Alignment::Center;
    one.numberOfLines = 1;
    one.truncation = TextStyle::Truncation::Tail;
    const int cancel = sheet.cancelButtonIndex();
    const int grouped = sheet.numberOfButtons() - (cancel >= 0 ? 1 : 0);
    const double width = screen.width - 2 * margin;
    double bottom = screen.height - margin;
    if (cancel >= 0) {
        const Rect box{margin, bottom - rowHeight, width, rowHeight};
        ctx.fillPath(platform::BezierPath::roundedRect(box, 13), fill);
        TextDrawing::drawCentred(ctx, sheet.buttonTitleAtIndex(cancel), Font::boldSystemFontOfSize(20),
                                 sheet.buttonTitleColorAtIndex(cancel), box, one);
        bottom = box.y() - margin;
    }
    const Rect group{margin, bottom - grouped * rowHeight - titleHeight, width, grouped * rowHeight + titleHeight};
    if (grouped == 0 && titleHeight == 0) return;
    ctx.fillPath(platform::BezierPath::roundedRect(group, 13), fill);
    if (titleHeight > 0)
        TextDrawing::drawCentred(ctx, sheet.title(), Font::systemFontOfSize(13), Color::rgb(143, 143, 143),
                                 {group.x(), group.y(), width, titleHeight}, one);
    double y = group.y() + titleHeight;
    for (int i = 0; i < sheet.numberOfButtons(); ++i) {
        if (i == cancel) continue;
        if (y > group.y()) ctx.fillRect({group.x(), y, width, 0.5}, line);
        TextDrawing::drawCentred(ctx, sheet.buttonTitleAtIndex(i), Font::systemFontOfSize(20), sheet.buttonTitleColorAtIndex(i),
                                 {group.x() + 4, y, width - 8, rowHeight}, one);
        y += rowHeight;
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
    TextDrawing::drawCentred(ctx, time, Font::boldSystemFontOfSize(12), ink, {width / 2 - 40, 0, 80, 20}, centred);
    ctx.strokeInsideRoundedRect({width - 32, 5.5, 23, 10}, 2.5, ink, 1);
    ctx.fillPath(platform::BezierPath::roundedRect({width - 30, 7.5, 19, 6}, 1.2), ink);
    ctx.fillRect({width - 8.5, 8.5, 1.5, 4}, ink);
}

// The label of the return key on the phone's Chinese keyboard.
const char* returnKeyLabel(TextField::ReturnKey key) {
    switch (key) {
        case TextField::ReturnKey::Default: return "换行";
        case TextField::ReturnKey::Go: return "前往";
        case TextField::ReturnKey::Search: return "搜索";
        case TextField::ReturnKey::Send: return "发送";
        case TextField::ReturnKey::Done: return "完成";
        case TextField::ReturnKey::Next: return "下一项";
    }
    return "换行";
}

// The return key of the edited input over the letter keyboard's own, in the picture's place for it
// stretched to the keyboard's area: grey with black ink for a new line and "next", blue with white
// ink for an action.
void drawReturnKey(GraphicsContext& ctx, TextField::ReturnKey type, double pictureWidth, const Rect& area) {
    namespace layout = keyboardlayout;
    const double kx = area.width() / pictureWidth, ky = area.height() / layout::kHeight;
    const Rect r0 = layout::returnKey(pictureWidth);
    const Rect r{area.x() + r0.x() * kx, area.y() + r0.y() * ky, r0.width() * kx, r0.height() * ky};
    const bool action = type != TextField::ReturnKey::Default && type != TextField::ReturnKey::Next;
    ctx.fillPath(platform::BezierPath::roundedRect({r.x(), r.y() + ky, r.width(), r.height()}, layout::kKeyRadius),
                 layout::keyShadow());
    ctx.fillPath(platform::BezierPath::roundedRect(r, layout::kKeyRadius), action ? layout::actionKey() : layout::functionKey());
    TextStyle centred;
    centred.alignment = TextStyle::Alignment::Center;
    centred.numberOfLines = 1;
    centred.truncation = TextStyle::Truncation::Tail;
    TextDrawing::drawCentred(ctx, returnKeyLabel(type), Font::systemFontOfSize(16),
                             action ? Color::white() : layout::keyInk(), r, centred);
}

// The keyboard while it is up, over the bottom of the screen: the picture of the edited input's
// keyboard type (letters, the number pad or the phone pad) for the screen's width (stretched on
// another width), with the input's return key on the letter keyboard; a plain key-grey area if the
// picture is missing.
void drawKeyboard(GraphicsContext& ctx, Size screen) {
    const Keyboard& keyboard = Keyboard::shared();
    if (!keyboard.isVisible() || keyboard.height() <= 0) return;
    const Rect area{0, screen.height - keyboard.height(), screen.width, keyboard.height()};
    const auto* field = dynamic_cast<const TextField*>(keyboard.activeInput());
    const auto type = field ? field->keyboardType() : TextField::KeyboardType::Default;
    const Image picture = platform::Image::named(TextField::keyboardPictureName(type, screen.width));
    if (picture.isNull()) {
        ctx.fillRect(area, keyboardlayout::backdrop());
        return;
    }
    ctx.drawImage(picture, area);
    const bool pad = type == TextField::KeyboardType::NumberPad || type == TextField::KeyboardType::PhonePad;
    if (!pad) drawReturnKey(ctx, field ? field->returnKeyType() : TextField::ReturnKey::Default, picture.size().width, area);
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
    drawKeyboard(ctx, {bounds.width, bounds.height});
    drawStatusBar(ctx, bounds.width);
    if (const auto sheets = ActionSheet::visibleSheets(); !sheets.empty())
        drawActionSheet(*sheets.back(), ctx, {bounds.width, bounds.height});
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
