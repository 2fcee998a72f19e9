/*
 * Builds a new ProgressHUD for each message or spinner, sized to the host view's bounds, and adds
 * it to that view, so no display is remembered between calls. Timed messages schedule their own
 * hide right after being shown, whereas a spinner stays until hideHUDInView looks it up. Show and
 * hide must therefore resolve to the same view: a null passed both times works only while the key
 * window stays the same.
 */
#include "core/util/CLMsgBox.h"

#include "core/util/M2DeviceHelper.h"
#include "core/util/ProgressHUD.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace {

// The key window can itself be null, so callers test the result before using it.
std::shared_ptr<platform::ui::View> orKeyWindow(std::shared_ptr<platform::ui::View> view) {
    if (view) return view;
    return platform::ui::Application::shared().keyWindow();
}

}  // namespace

CLMsgBox& CLMsgBox::sharedInstance() {
    static CLMsgBox box;
    return box;
}

void CLMsgBox::showHUDTextOnly(const std::string& text, double duration, std::shared_ptr<platform::ui::View> inView) {
    auto view = orKeyWindow(std::move(inView));
    if (!view) return;
    auto hud = std::make_shared<ProgressHUD>(view->bounds());
    hud->setMode(ProgressHUD::Mode::Text);
    hud->setDetailsLabelText(text);
    hud->setDetailsLabelFont(platform::Font::boldSystemFontOfSize(16));
    // Every call adds another box, so a hidden one has to leave the view or they would pile up
    // there.
    hud->setRemoveFromSuperViewOnHide(true);
    view->addSubview(hud);
    hud->show(true);
    hud->hide(true, duration);
}

void CLMsgBox::showHUDTextAboveKeyboard(const std::string& text, double duration,
                                        std::shared_ptr<platform::ui::View> inView) {
    const auto windows = platform::ui::Application::shared().windows();
    // The size test also guards the windows[1] access below, which needs at least two entries.
    if (!M2DeviceHelper::isIphone4Screen() || windows.size() < 2) {
        showHUDTextOnly(text, duration, std::move(inView));
        return;
    }
    const auto& window = windows[1];
    auto hud = std::make_shared<ProgressHUD>(window->bounds());
    hud->setMode(ProgressHUD::Mode::Text);
    hud->setLabelText(text);
    hud->setRemoveFromSuperViewOnHide(true);
    window->addSubview(hud);
    hud->show(true);
    hud->hide(true, duration);
}

void CLMsgBox::showHUDLoading(std::shared_ptr<platform::ui::View> inView) {
    showHUDLoadingWithDetailsText(std::nullopt, std::nullopt, std::move(inView));
}

void CLMsgBox::showHUDLoadingWithText(const std::string& text, std::shared_ptr<platform::ui::View> inView) {
    showHUDLoadingWithDetailsText(text, std::nullopt, std::move(inView));
}

void CLMsgBox::showHUDLoadingWithDetailsText(const std::optional<std::string>& text,
                                             const std::optional<std::string>& details,
                                             std::shared_ptr<platform::ui::View> inView) {
    auto view = orKeyWindow(std::move(inView));
    if (!view) return;
    auto hud = std::make_shared<ProgressHUD>(view->bounds());
    hud->setMode(ProgressHUD::Mode::Indeterminate);
    // An absent text leaves the label untouched, while an empty string is still set.
    if (text) hud->setLabelText(*text);
    if (details) hud->setDetailsLabelText(*details);
    hud->setDimBackground(false);
    view->addSubview(hud);
    hud->show(true);
}

void CLMsgBox::hideHUDInView(std::shared_ptr<platform::ui::View> inView) {
    auto view = orKeyWindow(std::move(inView));
    if (!view) return;
    // One call takes away one display, so two spinners stacked in a view need two calls.
    auto hud = ProgressHUD::HUDForView(*view);
    if (!hud) return;
    // Spinners are shown without this flag, so it is set here, before the hide that relies on it.
    hud->setRemoveFromSuperViewOnHide(true);
    hud->hide(true);
}

void CLMsgBox::showAlertTitle(const std::string& title, const std::string& text) {
    platform::ui::AlertView::create(title, text, {}, std::string("关闭"))->show();
}
