#pragma once
// The full-screen bullet-comment send view: a text field, the colour row, send, back and on/off
// buttons. It checks the text and posts it for the page; once the server has kept it it reports it
// to the reading screen, 0.5 s after the send at the earliest, then goes. A comment the server did
// not keep leaves the view open with its text, the send button back. Built from its interface description (`createWithXib`). Main thread only.
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "platform/runtime/MainLoop.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

namespace platform::ui {
class ActivityIndicatorView;
class Button;
class Label;
class ViewController;
}  // namespace platform::ui

class TextColorView;

class DanMuSendView : public platform::ui::View, public platform::ui::TextFieldDelegate {
public:
    static constexpr double kSendEndDelay = 0.5;
    static constexpr double kTipFadeSeconds = 1.5;
    static constexpr std::size_t kMinLength = 6, kMaxLength = 30;

    using SendEndBlock = std::function<void(const nlohmann::json& info)>;

    // The view its interface description builds, set up as on load.
    static std::shared_ptr<DanMuSendView> createWithXib();
    DanMuSendView();
    ~DanMuSendView() override;

    std::weak_ptr<platform::ui::ViewController> homeVC;
    // The page information: the page's entry of the chapter's page list ("imgurl", "referer",
    // "pageid"), or null for a page without one.
    void setDanmuInfo(const nlohmann::json& info);
    const nlohmann::json& danmuInfo() const { return *danmuInfo_; }
    SendEndBlock sendEndBlock;
    std::function<void()> pauseDanMuFunctionBlock;

    // Checks the text in order (bullet comments on, someone signed in, not empty, 6 to 30 UTF-16
    // units) and either shows a tip (or the login screen) or posts it.
    void sendDanMuWithContent(const std::string& content);
    // A short-lived tip inside the view.
    void showTipsWithTitle(const std::string& title);

    std::shared_ptr<platform::ui::Button> backButton() const { return backButton_.lock(); }
    std::shared_ptr<platform::ui::TextField> textField() const { return textField_.lock(); }
    std::shared_ptr<platform::ui::Button> sendButton() const { return sendButton_.lock(); }
    std::shared_ptr<platform::ui::ActivityIndicatorView> indicatorView() const { return indicatorView_.lock(); }
    std::shared_ptr<platform::ui::Button> closeDanmuFunButton() const { return closeDanmuFunButton_.lock(); }
    const std::shared_ptr<TextColorView>& textColorView() const { return textColorView_; }
    // The tip on show, or none.
    std::shared_ptr<platform::ui::Label> tipLabel() const { return tipLabel_.lock(); }

    bool textFieldShouldReturn(platform::ui::TextField& field) override;
    void didMoveToWindow() override;
    std::string className() const override { return "DanMuSendView"; }

private:
    static void registerNib();
    void awakeFromNib();
    void dismiss();
    void closeOrOpenDanmu();
    void showOnOffLook(bool on);
    void endSending(const nlohmann::json& info);
    void sendFailed();

    std::unique_ptr<nlohmann::json> danmuInfo_;
    std::weak_ptr<platform::ui::Button> backButton_, sendButton_, closeDanmuFunButton_;
    std::weak_ptr<platform::ui::TextField> textField_;
    std::weak_ptr<platform::ui::ActivityIndicatorView> indicatorView_;
    std::weak_ptr<platform::ui::Label> tipLabel_;
    std::shared_ptr<TextColorView> textColorView_;
    bool keyboardAsked_ = false;
    bool sending_ = false;
    platform::MainLoop::TimerId pendingEnd_ = 0;
};
