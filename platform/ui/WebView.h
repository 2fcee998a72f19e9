#pragma once
// A web view: it records the addresses it is asked to load and reports each load's start and its
// end or failure to its delegate on the main loop. Only http and https addresses load; any other
// address fails. How a load ends is configuration that tests and the program entry set. HTML given
// as text is kept with its base address and always loads; the view shows that page's text (tags
// removed, "<br>" and the end of a paragraph as line breaks, "&nbsp;" as a space).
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
    // Shows the HTML text; relative addresses in it would resolve against `baseURL` (none: no base).
    void loadHTMLString(const std::string& html, std::optional<std::string> baseURL);
    // The HTML and base address of the last loadHTMLString (empty and none before any).
    const std::string& loadedHTML() const { return html_; }
    const std::optional<std::string>& baseURL() const { return baseURL_; }
    // The text the loaded HTML shows, one line per line break.
    const std::string& displayedText() const { return displayedText_; }
    // The text of an HTML page as the view shows it: the content of "style", "script" and "head"
    // elements and every tag removed, "<br>" and "</p>" turned into line breaks, "&nbsp;" into a
    // space and the plain character references decoded.
    static std::string textOfHTML(const std::string& html);

    // Which kinds of text become links (telephone numbers by default, as on the phone).
    enum DataDetectorTypes : unsigned {
        DataDetectorNone = 0,
        DataDetectorPhoneNumber = 1u << 0,
        DataDetectorLink = 1u << 1,
        DataDetectorAddress = 1u << 2,
        DataDetectorCalendarEvent = 1u << 3,
        DataDetectorAll = ~0u,
    };
    unsigned dataDetectorTypes() const { return dataDetectors_; }
    void setDataDetectorTypes(unsigned types) { dataDetectors_ = types; }
    bool isLoading() const { return loading_; }

    // Tests and the program entry: how later loads end (empty: every http(s) address loads).
    static void setLoadAnswer(LoadAnswer answer);
    void drawRect(platform::GraphicsContext& context, const Rect& rect) override;
    std::string className() const override { return "WebView"; }

private:
    std::weak_ptr<WebViewDelegate> delegate_;
    void finishLoad(std::optional<std::string> failure);
    std::vector<std::string> requests_;
    std::string html_, displayedText_;
    std::optional<std::string> baseURL_;
    unsigned dataDetectors_ = DataDetectorPhoneNumber;
    bool loading_ = false;
    unsigned loadGeneration_ = 0;
};

}  // namespace platform::ui
