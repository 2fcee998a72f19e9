#include "platform/ui/WebView.h"

#include "platform/runtime/MainLoop.h"

namespace platform::ui {
namespace {

WebView::LoadAnswer& loadAnswer() {
    static WebView::LoadAnswer answer;
    return answer;
}

bool isWebAddress(const std::string& url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

}  // namespace

void WebView::setLoadAnswer(LoadAnswer answer) { loadAnswer() = std::move(answer); }

void WebView::loadRequest(const std::string& url) {
    requests_.push_back(url);
    loading_ = true;
    unsigned generation = ++loadGeneration_;
    std::optional<std::string> failure;
    if (!isWebAddress(url)) failure = "unsupported URL";
    else if (loadAnswer()) failure = loadAnswer()(url);
    std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(shared_from_this());
    MainLoop::instance().post([weak, generation, failure] {
        auto self = weak.lock();
        if (!self || self->loadGeneration_ != generation) return;  // a newer load replaced this one
        self->loading_ = false;
        auto delegate = self->delegate_.lock();
        if (!delegate) return;
        if (!failure) {
            delegate->webViewDidStartLoad(*self);
            delegate->webViewDidFinishLoad(*self);
        } else {
            delegate->webViewDidFailLoadWithError(*self, *failure);
        }
    });
}

}  // namespace platform::ui
