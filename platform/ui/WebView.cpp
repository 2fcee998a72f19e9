/*
 * Simulates page loading without fetching anything and reduces HTML to the plain text that
 * drawRect paints. Both load calls settle their outcome at once, then hand it to finishLoad, which
 * reports it to the delegate from a later main loop task. A generation counter shared by all loads
 * of a view lets only the newest one report.
 */
#include "platform/ui/WebView.h"

#include <cctype>
#include <utility>

#include "platform/graphics/GraphicsContext.h"
#include "platform/runtime/MainLoop.h"
#include "platform/ui/TextDrawing.h"

namespace platform::ui {
namespace {

// A function-local static is built on first use, so the answer can be set at any point of
// start-up; all web views share it.
WebView::LoadAnswer& loadAnswer() {
    static WebView::LoadAnswer answer;
    return answer;
}

bool isWebAddress(const std::string& url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

}  // namespace

void WebView::setLoadAnswer(LoadAnswer answer) { loadAnswer() = std::move(answer); }

// The address is recorded even when it is refused. The load answer is asked here, not in the
// posted task, so replacing it afterwards does not change this load.
void WebView::loadRequest(const std::string& url) {
    requests_.push_back(url);
    std::optional<std::string> failure;
    if (!isWebAddress(url)) failure = "unsupported URL";
    else if (loadAnswer()) failure = loadAnswer()(url);
    finishLoad(std::move(failure));
}

void WebView::loadHTMLString(const std::string& html, std::optional<std::string> baseURL) {
    html_ = html;
    baseURL_ = std::move(baseURL);
    displayedText_ = textOfHTML(html);
    finishLoad(std::nullopt);
}

// Needs a view owned by a shared_ptr. Two loads in a row get generations 1 and 2; the first task
// finds 2 and returns, leaving the view loading until the second runs. The delegate is looked up
// on delivery, so one set after the load call still hears of it.
void WebView::finishLoad(std::optional<std::string> failure) {
    loading_ = true;
    unsigned generation = ++loadGeneration_;
    std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(shared_from_this());
    MainLoop::instance().post([weak, generation, failure] {
        auto self = weak.lock();
        if (!self || self->loadGeneration_ != generation) return;  // a newer load replaced this one
        // Cleared before the delegate is called, so a load started from inside a callback keeps
        // its own loading state.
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

std::string WebView::textOfHTML(const std::string& html) {
    // Each reference is decoded once and then skipped, so "&amp;lt;" yields the text "&lt;" and
    // not "<".
    static const std::vector<std::pair<std::string, std::string>> references = {
        {"&nbsp;", " "}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"},
    };
    std::string out;
    std::size_t i = 0;
    while (i < html.size()) {
        if (html[i] == '<') {
            const std::size_t close = html.find('>', i);
            if (close == std::string::npos) break;  // an unfinished tag shows nothing
            std::string tag = html.substr(i + 1, close - i - 1);
            for (auto& c : tag) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            // The search starts after a leading slash so that closing tags keep it: "br/" gives
            // "br", "p class=x" gives "p", and "/p" stays "/p".
            const std::size_t nameEnd = tag.find_first_of(" \t\r\n/", tag[0] == '/' ? 1 : 0);
            const std::string name = tag.substr(0, nameEnd);
            i = close + 1;
            if (name == "br" || name == "/p") {
                out += '\n';
            } else if (name == "style" || name == "script" || name == "head") {
                // Their content is no text of the page.
                const std::size_t end = [&] {
                    std::string lower = html.substr(i);
                    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                    // The search leaves out the ">" so that "</style >" is found too. The position
                    // counts from i, hence the sum below.
                    const std::size_t at = lower.find("</" + name);
                    return at == std::string::npos ? std::string::npos : i + at;
                }();
                // An element that is never closed hides the rest of the page.
                if (end == std::string::npos) break;
                const std::size_t endClose = html.find('>', end);
                i = endClose == std::string::npos ? html.size() : endClose + 1;
            }
            continue;
        }
        if (html[i] == '&') {
            bool decoded = false;
            for (const auto& [reference, text] : references) {
                if (html.compare(i, reference.size(), reference) == 0) {
                    out += text;
                    i += reference.size();
                    decoded = true;
                    break;
                }
            }
            if (decoded) continue;
        }
        // Line breaks of the source are white space, as in a browser.
        out += html[i] == '\n' || html[i] == '\r' ? ' ' : html[i];
        ++i;
    }
    return out;
}

// The text of the page on show, in the browser's default look.
void WebView::drawRect(platform::GraphicsContext& ctx, const Rect& rect) {
    TextDrawing::drawFromTop(ctx, displayedText(), Font::systemFontOfSize(15), Color::rgb(85, 85, 85),
                             rect.insetBy(8, 8), TextAlignment::Left);
}

}  // namespace platform::ui
