// Web views given HTML text: what they keep, what they tell their delegate, the text they show and
// draw; and text views drawing their text or placeholder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/device/Screen.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewRenderer.h"
#include "platform/ui/WebView.h"
#include "tests/platform/ui/UITestFixture.h"

namespace ui = platform::ui;
using platform::Color;
using platform::Image;

namespace {

// Flattens the three callbacks into one ordered list, so a single equality check covers which
// events came, in what order and how often. The view argument is dropped, so two views sharing a
// log could not be told apart.
class LoadLog : public ui::WebViewDelegate {
public:
    void webViewDidStartLoad(ui::WebView&) override { events.push_back("start"); }
    void webViewDidFinishLoad(ui::WebView&) override { events.push_back("finish"); }
    // The reason is joined to the event name: a load refused with "offline" is logged as "fail
    // offline".
    void webViewDidFailLoadWithError(ui::WebView&, const std::string& error) override { events.push_back("fail " + error); }
    std::vector<std::string> events;
};

class WebViewTest : public uitest::UITest {
protected:
    void SetUp() override {
        // The base set-up runs first because the window is used below; its white background is
        // what ink() measures against.
        UITest::SetUp();
        platform::Screen::setBounds(320, 568);
        window->setBackgroundColor(Color::white());
    }
    void TearDown() override {
        // The bounds are set through a static call, so they are put back before the next test.
        platform::Screen::reset();
        UITest::TearDown();
    }
    // Pixels of a rectangle (in points, drawn at two pixels per point) that are not white.
    static int ink(ui::Rect r) {
        // Each call renders the screen afresh, so two calls can compare the state before and after
        // a change.
        const Image image = ui::ViewRenderer::renderScreen(2);
        int n = 0;
        // The lower and right edges are exclusive: y 64 with height 40 covers pixel rows 128 to
        // 207.
        for (int y = int(r.minY() * 2); y < int(r.maxY() * 2); ++y)
            for (int x = int(r.minX() * 2); x < int(r.maxX() * 2); ++x) {
                const Color c = image.colorAt(x, y);
                // White sums to 3.0 over its channels; the 2.9 limit ignores nearly white pixels,
                // such as the faintest glyph edges.
                n += c.red + c.green + c.blue < 2.9;
            }
        return n;
    }
};

TEST_F(WebViewTest, TheTextOfAPageLeavesOutTagsAndStyle) {
    struct Case {
        const char* html;
        const char* text;
    };
    // Among the edge cases: a closing p ends a line while an opening one adds nothing, tag names
    // match in either case, an unknown entity stays as written, and an unclosed tag or style
    // swallows the rest.
    const std::vector<Case> cases = {
        {"<style>body{color:#787777}span{font-size:18px}</style>&nbsp;&nbsp;<span>版本信息</span><br>v3.6",
         "  版本信息\nv3.6"},
        {"<p>&nbsp;一</p><P>二</P>", " 一\n二\n"},
        {"a<br/>b<BR>c<br >d", "a\nb\nc\nd"},
        {"<head><title>t</title></head><script>x<y</script>正文", "正文"},
        {"1 &lt; 2 &amp;&amp; 3 &gt; 2 &quot;q&quot; &#39;s&#39; &copy;", "1 < 2 && 3 > 2 \"q\" 's' &copy;"},
        {"line\none", "line one"},
        {"<qvl>@微博</qvl>", "@微博"},
        {"open <b", "open "},
        {"<style>never closed", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ui::WebView::textOfHTML(c.html), c.text) << c.html;
}

TEST_F(WebViewTest, HTMLTextKeepsItsBaseAndLoadsWithoutTheNetwork) {
    auto web = ui::make<ui::WebView>(ui::Rect{0, 64, 320, 504});
    auto log = std::make_shared<LoadLog>();
    web->setDelegate(log);
    EXPECT_EQ(web->dataDetectorTypes(), ui::WebView::DataDetectorPhoneNumber);
    web->setDataDetectorTypes(ui::WebView::DataDetectorNone);
    EXPECT_EQ(web->dataDetectorTypes(), ui::WebView::DataDetectorNone);
    // A load answer that refuses everything refuses addresses, not HTML text.
    ui::WebView::setLoadAnswer([](const std::string&) { return std::optional<std::string>("offline"); });

    web->loadHTMLString("<p>甲</p>", std::string("file:///app/resources/"));
    // Must be checked before the main loop runs, since the load finishes there.
    EXPECT_TRUE(web->isLoading());
    platform::MainLoop::instance().runPending();
    EXPECT_EQ(log->events, (std::vector<std::string>{"start", "finish"}));
    EXPECT_EQ(web->loadedHTML(), "<p>甲</p>");
    EXPECT_EQ(web->baseURL(), std::optional<std::string>("file:///app/resources/"));
    EXPECT_EQ(web->displayedText(), "甲\n");

    // Replaced by the request before the loop runs, so it logs no events, yet its text and empty
    // base stay after the request fails.
    web->loadHTMLString("乙", std::nullopt);
    web->loadRequest("https://example.com/");
    platform::MainLoop::instance().runPending();
    EXPECT_EQ(web->baseURL(), std::nullopt);
    // The log still holds the first load's two events; the refused request adds a failure without
    // a start.
    EXPECT_EQ(web->displayedText(), "乙");
    // Only the newest load reports.
    EXPECT_EQ(log->events, (std::vector<std::string>{"start", "finish", "fail offline"}));
    EXPECT_EQ(web->loadedRequests(), (std::vector<std::string>{"https://example.com/"}));
    // The answer is static and would otherwise refuse loads in later tests.
    ui::WebView::setLoadAnswer({});
}

TEST_F(WebViewTest, TheShownTextIsDrawnInTheView) {
    auto web = ui::make<ui::WebView>(ui::Rect{0, 64, 320, 200});
    window->addSubview(web);
    // Baseline: an empty view leaves the window white, so later ink comes from the page.
    EXPECT_EQ(ink({0, 64, 320, 200}), 0);
    web->loadHTMLString("<style>body{color:#000}</style><p>关于我们</p>", std::nullopt);
    EXPECT_GT(ink({0, 64, 320, 40}), 50);   // the first line, near the top
    EXPECT_EQ(ink({0, 120, 320, 140}), 0);  // nothing further down, no style text
}

TEST_F(WebViewTest, ATextViewDrawsItsPlaceholderUntilItHasText) {
    auto text = ui::make<ui::TextView>(ui::Rect{10, 100, 300, 100});
    text->setPlaceholder("请输入");
    text->setPlaceholderColor(Color::rgb(255, 0, 0));
    text->setTextColor(Color::rgb(0, 0, 255));
    window->addSubview(text);
    const Image empty = ui::ViewRenderer::renderScreen(2);
    auto count = [](const Image& image, Color want) {
        int n = 0;
        // The text view's frame at two pixels per point: x 10 to 310 becomes 20 to 620, y 100 to
        // 200 becomes 200 to 400.
        for (int y = 200; y < 400; ++y)
            for (int x = 20; x < 620; ++x) {
                const Color c = image.colorAt(x, y);
                // Channel differences are summed, so only nearly pure pixels count; red and blue
                // lie 2.0 apart and cannot be confused.
                n += std::abs(c.red - want.red) + std::abs(c.green - want.green) + std::abs(c.blue - want.blue) < 0.1;
            }
        return n;
    };
    EXPECT_GT(count(empty, Color::rgb(255, 0, 0)), 20);
    text->setText("第一行\n第二行");
    const Image filled = ui::ViewRenderer::renderScreen(2);
    // Exactly zero, as even a few leftover red pixels would mean the placeholder is still drawn
    // with the text.
    EXPECT_EQ(count(filled, Color::rgb(255, 0, 0)), 0);
    EXPECT_GT(count(filled, Color::rgb(0, 0, 255)), 20);
}

}  // namespace
