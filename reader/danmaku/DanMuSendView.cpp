/*
 * Runs the screen where a reader types a bullet comment, picks its colour and posts it for the
 * current page. The nib closure builds the controls, awakeFromNib wires their callbacks, and both
 * the send button and the keyboard's return key lead into sendDanMuWithContent. From there a send
 * ends either in endSending, which hands the comment to sendEndBlock and removes the view, or in
 * sendFailed, which makes the view ready for another try. The on/off setting lives in Tool and is
 * read afresh at each decision, so nothing here keeps a copy of it.
 */
#include "reader/danmaku/DanMuSendView.h"

#include <nlohmann/json.hpp>

#include "core/net/NetworkService.h"
#include "core/net/PageDanMaKuModel.h"
#include "core/store/GlobalUserInfo.h"
#include "core/util/Tool.h"
#include "core/util/UIControlBlock.h"
#include "core/util/UIViewCO.h"
#include "core/util/ValuePath.h"
#include "core/util/ViewUtils.h"
#include "frame/ScreenRegistry.h"
#include "platform/device/Screen.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/ViewController.h"
#include "reader/danmaku/TextColorView.h"

namespace ui = platform::ui;
using platform::Color;
using Json = nlohmann::json;

namespace {
const Color kLightGrey{2.0 / 3, 2.0 / 3, 2.0 / 3, 1};
const Color kRed{1, 0, 0, 1};
// Distance from the view's top to a tip. The colour row ends at 121 + 30 = 151, so a tip at 180
// clears it by 29 points.
constexpr double kTipTop = 180;
}  // namespace

// Registers the layout under its class name once; later calls find it and return. The closure runs
// for each view built, so the screen width is read at build time rather than at registration.
void DanMuSendView::registerNib() {
    if (ui::Nib::exists("DanMuSendView")) return;
    // The layout: a dark veil over the page, the back button at the top left and the on/off button
    // at the top right, the text field with the send button (and its spinner) under them, the colour
    // row below.
    ui::Nib::registerNib("DanMuSendView", [] {
        auto view = std::make_shared<DanMuSendView>();
        const double w = platform::Screen::bounds().width;
        view->setBackgroundColor(Color{0, 0, 0, 0.5});

        auto back = ui::make<ui::Button>(ui::Rect{8, 22, 44, 40});
        back->setImage(platform::Image::named("nav_back"), ui::ControlStates::Normal);
        view->addSubview(back);
        // The view keeps only weak handles to its controls, and the subview list owns them. That
        // is why each control is added before the local pointer goes out of scope.
        view->backButton_ = back;

        // The widths fit together: on a 375-point screen the field spans 15 to 285 and the send
        // button 295 to 360, leaving a gap of 10 and a margin of 15 on both sides.
        auto field = ui::make<ui::TextField>(ui::Rect{15, 74, w - 105, 36});
        field->setBackgroundColor(Color::white());
        field->setPlaceholder("说点什么吧");
        field->layer().setCornerRadius(4);
        view->addSubview(field);
        view->textField_ = field;

        auto send = ui::make<ui::Button>(ui::Rect{w - 80, 74, 65, 36});
        send->setTitle("发送", ui::ControlStates::Normal);
        send->setTitleColor(Color::white(), ui::ControlStates::Normal);
        send->setBackgroundColor(Color::rgb(255, 99, 14));
        send->layer().setCornerRadius(4);
        view->addSubview(send);
        view->sendButton_ = send;

        auto spinner = ui::make<ui::ActivityIndicatorView>(ui::ActivityIndicatorView::Style::White);
        // Sits over the middle of the send button, which is hidden while the spinner turns: both
        // are centred at a height of 92.
        spinner->setFrame({w - 60, 79, 26, 26});
        view->addSubview(spinner);
        view->indicatorView_ = spinner;

        auto onOff = ui::make<ui::Button>(ui::Rect{w - 95, 27, 80, 30});
        onOff->setTitleColor(Color::white(), ui::ControlStates::Normal);
        view->addSubview(onOff);
        view->closeDanmuFunButton_ = onOff;

        // Must come after all the handles are assigned. The setup looks each control up through
        // them and skips an empty one, so an earlier call would leave the buttons without
        // callbacks.
        view->awakeFromNib();
        return std::static_pointer_cast<ui::View>(view);
    });
}

namespace {

// A sent comment waits for both the server's answer and the half second.
struct SentComment {
    // Carries only "color" and "content", the two keys the bullet-comment renderer's helper reads.
    Json info;
    // Each callback sets its own flag and then tests the other's, so whichever comes second ends
    // the send. An answer after 0.2 s waits for the timer at 0.5 s; an answer after 0.8 s finds
    // the delay passed and ends it at once.
    bool kept = false, delayPassed = false;
};

}  // namespace

std::shared_ptr<DanMuSendView> DanMuSendView::createWithXib() {
    registerNib();
    // The leading :: picks the global template; without it the name would resolve to this member
    // function.
    return ::createWithXib<DanMuSendView>();
}

// Starts as JSON null, so danmuInfo() can be dereferenced before setDanmuInfo is called, and the
// is_object() tests in the send treat it as a page without information.
DanMuSendView::DanMuSendView() : danmuInfo_(std::make_unique<Json>()) {}

DanMuSendView::~DanMuSendView() {
    // An id of 0 means that no timer is waiting.
    if (pendingEnd_) platform::MainLoop::instance().cancel(pendingEnd_);
}

void DanMuSendView::setDanmuInfo(const Json& info) { *danmuInfo_ = info; }

void DanMuSendView::awakeFromNib() {
    const bool on = Tool::isOpenDanMu();
    if (auto onOff = closeDanmuFunButton()) {
        onOff->setClipsToBounds(true);
        // Half of the button's height of 30, which gives it fully round ends.
        onOff->layer().setCornerRadius(15);
    }
    showOnOffLook(on);

    const auto screen = platform::Screen::bounds();
    setFrame({0, 0, screen.width, screen.height});
    // A tap on the background itself dismisses the view; touches on its controls (the text field
    // too) stay theirs.
    auto backgroundTap = std::make_shared<ui::TapGestureRecognizer>([](ui::GestureRecognizer& g) {
        if (auto* self = dynamic_cast<DanMuSendView*>(g.view())) self->dismiss();
    });
    // Without this filter a tap on a button or in the field could also count as a background tap
    // and close the view.
    backgroundTap->setShouldReceiveTouch(
        [](ui::GestureRecognizer& g, const ui::Touch& touch) { return touch.view.lock().get() == g.view(); });
    addGestureRecognizer(backgroundTap);

    // The colour row is created here rather than in the layout closure and brings its own frame.
    // It is held strongly because the send reads the chosen colour from it.
    textColorView_ = ui::make<TextColorView>();
    addSubview(textColorView_);

    if (auto field = textField()) {
        field->setTintColor(kLightGrey);
        field->setReturnKeyType(ui::TextField::ReturnKey::Send);
        field->setClearButtonMode(ui::TextField::ViewMode::WhileEditing);
    }
    // The buttons reach the view through their superview: they never own it.
    auto owner = [](ui::Control& control) { return dynamic_cast<DanMuSendView*>(control.superviewPtr()); };
    if (auto back = backButton())
        handleControlEvent(*back, ui::ControlEvent::TouchUpInside, [owner](ui::Control& c) {
            if (auto* self = owner(c)) self->dismiss();
        });
    if (auto send = sendButton())
        handleControlEvent(*send, ui::ControlEvent::TouchUpInside, [owner](ui::Control& c) {
            auto* self = owner(c);
            if (!self) return;
            auto field = self->textField();
            self->sendDanMuWithContent(field ? field->text() : std::string());
        });
    if (auto onOff = closeDanmuFunButton())
        handleControlEvent(*onOff, ui::ControlEvent::TouchUpInside, [owner](ui::Control& c) {
            if (auto* self = owner(c)) self->closeOrOpenDanmu();
        });
}

void DanMuSendView::didMoveToWindow() {
    // The delegate is set once the view is shared; the keyboard rises once it is in a window.
    if (!window()) return;
    auto field = textField();
    if (!field) return;
    // shared_from_this() works only once a shared_ptr owns the view, which is why this isn't done
    // in the constructor.
    field->setDelegate(std::static_pointer_cast<DanMuSendView>(shared_from_this()));
    // The flag lets the keyboard rise by itself only once, even if the view enters a window again.
    // With comments off it stays unset, and closeOrOpenDanmu raises the keyboard when they are
    // turned on.
    if (!keyboardAsked_ && Tool::isOpenDanMu()) {
        keyboardAsked_ = true;
        field->becomeFirstResponder();
    }
}

void DanMuSendView::showOnOffLook(bool on) {
    auto onOff = closeDanmuFunButton();
    if (!onOff) return;
    onOff->setTitle(on ? "关闭弹幕" : "开启弹幕", ui::ControlStates::Normal);
    onOff->setBackgroundColor(on ? kLightGrey : kRed);
}

void DanMuSendView::dismiss() {
    auto keep = shared_from_this();  // the superview may hold the last reference
    endEditing(true);
    removeFromSuperview();
}

// Nothing here writes the setting. The same block is called in both directions, and the setting is
// read again after turning on to learn whether the change took hold. Turning comments off also
// closes the view.
void DanMuSendView::closeOrOpenDanmu() {
    if (Tool::isOpenDanMu()) {
        endEditing(true);
        removeFromSuperview();
        if (pauseDanMuFunctionBlock) pauseDanMuFunctionBlock();
        return;
    }
    if (pauseDanMuFunctionBlock) pauseDanMuFunctionBlock();
    // The button shows the stored setting: one the screen could not store (a full disk) leaves the
    // comments off, the button offering to turn them on, and says nothing of them being on.
    if (!Tool::isOpenDanMu()) return;
    ViewUtils::showToast("弹幕已开启");
    showOnOffLook(true);
    if (auto field = textField()) field->becomeFirstResponder();
}

bool DanMuSendView::textFieldShouldReturn(ui::TextField& field) {
    sendDanMuWithContent(field.text());
    return true;
}

// The order of the checks decides which message appears: the empty text is tested before the short
// one, or it would get the "more than 5" tip. A signed-out reader goes to the login screen before
// the text is looked at, and if homeVC is gone or has no navigation controller, nothing happens.
void DanMuSendView::sendDanMuWithContent(const std::string& content) {
    if (!Tool::isOpenDanMu()) {
        showTipsWithTitle("请先开启弹幕功能才能发送");
        return;
    }
    const std::string uid = GlobalUserInfo::sharedInstance().uid();
    if (uid.empty()) {
        auto home = homeVC.lock();
        auto nav = home ? home->navigationController() : nullptr;
        if (nav) nav->pushViewController(ScreenRegistry::makeScreen(ScreenKind::Login, Json::object()), true);
        return;
    }
    // Lengths count UTF-16 units, so 5 letters are refused, 6 to 30 pass and 31 are refused. An
    // emoji outside the basic plane counts as 2, so three of them reach the minimum.
    const std::size_t length = platform::utf16Length(content);
    if (length == 0) {
        showTipsWithTitle("发送内容不能为空");
        return;
    }
    if (length < kMinLength) {
        showTipsWithTitle("发送内容必须多于5个字符");
        return;
    }
    if (length > kMaxLength) {
        showTipsWithTitle("内容长度不能超过30个字符");
        return;
    }

    // Hiding the button isn't enough to prevent a second post, because the keyboard's return key
    // reaches this method too.
    if (sending_) return;
    sending_ = true;
    if (auto send = sendButton()) send->setHidden(true);
    if (auto spinner = indicatorView()) spinner->startAnimating();
    const std::string color = textColorView_ ? textColorView_->textColorStr() : std::string();
    auto model = std::make_shared<PageDanMaKuModel>();
    if (danmuInfo_->is_object()) model->pageid = strValue(*danmuInfo_, "pageid");
    const std::string referer = danmuInfo_->is_object() ? strValue(*danmuInfo_, "referer", "") : std::string();
    // A missing referer, an empty one and a page without information all give "0"; any other
    // referer gives "1".
    model->pagetype = referer.empty() ? "0" : "1";
    model->userid = uid;
    model->content = content;
    model->color = color;
    model->fontsize = "20";
    model->showtype = "3";
    // The comment is shown and counted only once the server has kept it, half a second after the
    // send at the earliest; a comment it did not keep leaves the view as it was, the text in the
    // field to send again.
    auto sent = std::make_shared<SentComment>(SentComment{Json{{"color", color}, {"content", content}}});
    // Both callbacks hold the view weakly, so a request still under way doesn't keep a dismissed
    // view alive, and an answer that arrives after its release is dropped.
    std::weak_ptr<DanMuSendView> weak = std::static_pointer_cast<DanMuSendView>(shared_from_this());
    NetworkService::postComicPageDanMaku(model, [weak, sent](const Json&, const std::optional<std::string>& error) {
        auto self = weak.lock();
        if (!self) return;
        if (error) {
            self->sendFailed();
            return;
        }
        sent->kept = true;
        if (sent->delayPassed) self->endSending(sent->info);
    });
    pendingEnd_ = platform::MainLoop::instance().postAfter(kSendEndDelay, [weak, sent] {
        auto self = weak.lock();
        if (!self) return;
        // The timer has fired, so its id is forgotten before anything else; the destructor and
        // sendFailed then have nothing to cancel.
        self->pendingEnd_ = 0;
        sent->delayPassed = true;
        if (sent->kept) self->endSending(sent->info);
    });
}

// Both callers hold a locked shared_ptr to the view, so removing it from its superview can't
// destroy it before this method returns.
void DanMuSendView::endSending(const Json& info) {
    sending_ = false;
    if (sendEndBlock) sendEndBlock(info);
    endEditing(true);
    removeFromSuperview();
}

void DanMuSendView::sendFailed() {
    sending_ = false;
    // A failure can arrive before the half second is over. Left running, the old timer could fire
    // during a second send and reset pendingEnd_ to 0, losing the id of the new timer.
    if (pendingEnd_) platform::MainLoop::instance().cancel(pendingEnd_);
    pendingEnd_ = 0;
    if (auto spinner = indicatorView()) spinner->stopAnimating();
    if (auto send = sendButton()) send->setHidden(false);
}

// Each call adds a label of its own, and tipLabel_ follows the newest while earlier ones finish
// fading. The superview owns the label and the animation blocks hold it weakly, so closing the
// view in mid-fade is harmless to them.
void DanMuSendView::showTipsWithTitle(const std::string& title) {
    auto tip = ui::make<ui::Label>();
    tip->setBackgroundColor(Color{0, 0, 0, 0.8});
    tip->setTextColor(Color::white());
    tip->setFont(platform::Font::systemFontOfSize(15));
    // The spaces pad the text sideways, because sizeToFit measures the text itself; the height
    // gets its padding of 18 afterwards.
    tip->setText("   " + title + "   ");
    tip->layer().setCornerRadius(10);
    tip->setClipsToBounds(true);
    tip->sizeToFit();
    tip->setHeight(tip->height() + 18);
    // Centring needs the final width, so it follows sizeToFit: a tip 175 wide in a view of 375
    // starts at 100.
    tip->setOrigin({(width() - tip->width()) / 2, kTipTop});
    addSubview(tip);
    tipLabel_ = tip;
    std::weak_ptr<ui::Label> weakTip = tip;
    ui::View::animateWithDuration(
        kTipFadeSeconds, [weakTip] { if (auto t = weakTip.lock()) t->setAlpha(0); },
        [weakTip](bool) { if (auto t = weakTip.lock()) t->removeFromSuperview(); });
}
