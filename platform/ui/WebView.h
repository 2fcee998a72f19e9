#pragma once
// A web view: it records the addresses it is asked to load and reports each load's start and its
// end or failure to its delegate on the main loop. Only http and https addresses load; any other
// address fails. How a load ends is configuration that tests and the program entry set.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace platform::ui {

class WebView;

class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    virtual void webViewDidStartLoad(WebView&) {}
    virtual void webViewDidFinishLoad(WebView&) {}
    virtual void webViewDidFailLoadWithError(WebView&, const std::string& error) { (void)error; }
};

class WebView : public View {
public:
    // The outcome of loading an address: nothing for success, else the error text.
    using LoadAnswer = std::function<std::optional<std::string>(const std::string& url)>;

    using View::View;

    void setDelegate(std::weak_ptr<WebViewDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }

    void loadRequest(const std::string& url);
    const std::vector<std::string>& loadedRequests() const { return requests_; }
    bool isLoading() const { return loading_; }

    // Tests and the program entry: how later loads end (empty: every http(s) address loads).
    static void setLoadAnswer(LoadAnswer answer);
    std::string className() const override { return "WebView"; }

private:
    std::weak_ptr<WebViewDelegate> delegate_;
    std::vector<std::string> requests_;
    bool loading_ = false;
    unsigned loadGeneration_ = 0;
};

}  // namespace platform::ui
