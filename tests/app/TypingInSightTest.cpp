// Every editable text view and field of the screens keeps its caret and the line being typed in
// sight, on the screen's pixels (the keyboard drawn over them): after typing a character at a time,
// after returns (or the return key of a one-line field), after a paste of the whole text at once and
// after deleting. Each row finds the caret by its tint inside the input's visible frame and matches
// the glyphs just before it against the same text drawn alone; neither the caret nor those glyphs
// may lie under a view drawn over the input (an icon the screen places on it, a clear button).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <sstream>
#include <iostream>
#include <string>
#include <tuple>
#include <vector>

#include "community/circle/TopicReplyBar.h"
#include "community/post/PostBookComment.h"
#include "community/post/PostScreens.h"
#include "community/post/PostTopicVC.h"
#include "core/util/SettingsKeys.h"
#include "core/util/Tool.h"
#include "diy/post/DiyPostScreens.h"
#include "discovery/search/VSearchVC.h"
#include "account/mine/MineScreens.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/PangoText.h"
#include "frame/ScreenRegistry.h"
#include "platform/graphics/TextFrame.h"
#include "platform/runtime/MainLoop.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextDrawing.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewRenderer.h"
#include "reader/danmaku/DanMuSendView.h"
#include "tests/community/PostFixture.h"
#include "tests/support/RefusingPort.h"

namespace posttest {
namespace {

using apiserver::SampleCatalogue;
using platform::Color;
using platform::Image;

constexpr double kScale = 2;

enum class Edit { Typing, Return, Paste, Delete };

const char* editName(Edit e) {
    switch (e) {
        case Edit::Typing: return "Typing";
        case Edit::Return: return "Return";
        case Edit::Paste: return "Paste";
        case Edit::Delete: return "Delete";
    }
    return "";
}

// What a many-line input is given: the lines the person types, each after a return; eight returns
// stand between the second line and the last.
const std::vector<std::string> kLines = {"第一行", "第二行", "", "", "", "", "", "", "", "最后一行"};
// One paragraph long enough to wrap past any of the views' heights.
const std::string kParagraph = [] {
    std::string s;
    for (int i = 0; i < 16; ++i) s += "一段很长的话没有换行";
    return s + "写到最后";
}();
// A line wider than any one-line field (30 characters, the most a bullet comment takes).
const std::string kFieldLine = "这一行字比输入框宽得多一直写下去写下去直到看见最后末尾";

std::u32string chars(const std::string& s) { return platform::decodeUtf8(s); }

void typeEach(const std::shared_ptr<platform::ui::View>& input, const std::string& text) {
    for (char32_t c : chars(text)) {
        const std::string one = platform::encodeUtf8(std::u32string(1, c));
        if (auto f = std::dynamic_pointer_cast<ui::TextField>(input)) f->insertText(one);
        else if (auto v = std::dynamic_pointer_cast<ui::TextView>(input)) v->insertText(one);
    }
}
void paste(const std::shared_ptr<ui::View>& input, const std::string& text) {
    if (auto f = std::dynamic_pointer_cast<ui::TextField>(input)) f->insertText(text);
    else if (auto v = std::dynamic_pointer_cast<ui::TextView>(input)) v->insertText(text);
}
void deleteBackward(const std::shared_ptr<ui::View>& input, int times) {
    for (int i = 0; i < times; ++i) {
        if (auto f = std::dynamic_pointer_cast<ui::TextField>(input)) f->deleteBackward();
        else if (auto v = std::dynamic_pointer_cast<ui::TextView>(input)) v->deleteBackward();
    }
}
const std::string& textOf(const ui::View& input) {
    if (auto f = dynamic_cast<const ui::TextField*>(&input)) return f->text();
    return dynamic_cast<const ui::TextView&>(input).text();
}
platform::Font fontOf(const ui::View& input) {
    if (auto f = dynamic_cast<const ui::TextField*>(&input)) return f->font();
    return dynamic_cast<const ui::TextView&>(input).font();
}
Color inkOf(const ui::View& input) {
    if (auto f = dynamic_cast<const ui::TextField*>(&input)) return f->textColor();
    return dynamic_cast<const ui::TextView&>(input).textColor();
}
bool isEditable(const ui::View& v) {
    if (v.isHidden()) return false;
    if (auto f = dynamic_cast<const ui::TextField*>(&v)) return f->isEnabled();
    if (auto t = dynamic_cast<const ui::TextView*>(&v)) return t->isEditable();
    return false;
}
void collectInputs(const std::shared_ptr<ui::View>& v, std::vector<std::shared_ptr<ui::View>>& out) {
    if (v->isHidden()) return;
    if (isEditable(*v)) out.push_back(v);
    for (const auto& s : v->subviews()) collectInputs(s, out);
}

double distance(const Color& a, const Color& b) {
    return std::abs(a.red - b.red) + std::abs(a.green - b.green) + std::abs(a.blue - b.blue);
}

// A rectangle in pixels of the screen's picture.
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // x1, y1 past the end
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

PixelRect pixels(const ui::Rect& r) {
    return {static_cast<int>(std::ceil(r.minX() * kScale)), static_cast<int>(std::ceil(r.minY() * kScale)),
            static_cast<int>(std::floor(r.maxX() * kScale)), static_cast<int>(std::floor(r.maxY() * kScale))};
}

// The part of the input the screen shows: its bounds in the window, cut by every ancestor that clips
// and by the keyboard.
ui::Rect visibleFrame(const ui::View& input) {
    ui::Rect r = input.convertRectToView(input.bounds(), nullptr);
    auto cut = [&r](const ui::Rect& c) {
        const double x0 = std::max(r.minX(), c.minX()), y0 = std::max(r.minY(), c.minY());
        const double x1 = std::min(r.maxX(), c.maxX()), y1 = std::min(r.maxY(), c.maxY());
        r = {x0, y0, std::max(0.0, x1 - x0), std::max(0.0, y1 - y0)};
    };
    for (const ui::View* v = input.superviewPtr(); v; v = v->superviewPtr())
        if (v->clipsToBounds()) cut(v->convertRectToView(v->bounds(), nullptr));
    const auto screen = platform::Screen::bounds();
    cut({0, 0, screen.width, screen.height - ui::Keyboard::shared().height()});
    return r;
}

// The caret on the screen: the columns of the input's visible frame that hold a bar of the tint at
// least `tallest` pixels high (the edges of grey glyphs can take the tint's colour, never as a bar),
// their tint pixels and the rectangle around them.
struct Found {
    int pixels = 0;
    PixelRect around;
};

Found caretOnScreen(const Image& shot, const PixelRect& area, const Color& tint, int tallest) {
    Found f;
    f.around = {1 << 30, 1 << 30, -1, -1};
    for (int x = area.x0; x < area.x1; ++x) {
        int count = 0, top = 1 << 30, bottom = -1;
        for (int y = area.y0; y < area.y1; ++y) {
            if (distance(shot.colorAt(x, y), tint) > 0.1) continue;
            ++count;
            top = std::min(top, y), bottom = std::max(bottom, y + 1);
        }
        if (count < tallest) continue;
        f.pixels += count;
        f.around = {std::min(f.around.x0, x), std::min(f.around.y0, top), std::max(f.around.x1, x + 1),
                    std::max(f.around.y1, bottom)};
    }
    return f;
}

// The glyphs of `text` drawn alone on one line, as a mask of the pixels they cover more than half.
struct Mask {
    int width = 0, height = 0;
    std::vector<char> ink;
    int count = 0;
};

Mask glyphs(const std::string& text, const platform::Font& font) {
    platform::TextStyle line;
    line.wrap = platform::TextStyle::Wrap::None;
    line.numberOfLines = 1;
    const ui::Size size = platform::PangoText::measure(text, font, {0, 0}, line);
    platform::GraphicsContext ctx({size.width + 1, size.height + 1}, false, kScale);
    ctx.drawText(text, font, Color::black(), {0, 0, size.width + 1, size.height + 1}, line);
    const Image drawn = ctx.image();
    Mask m{drawn.pixelWidth(), drawn.pixelHeight(), {}, 0};
    m.ink.resize(static_cast<std::size_t>(m.width * m.height));
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x)
            if (drawn.colorAt(x, y).alpha > 0.5) m.ink[static_cast<std::size_t>(y * m.width + x)] = 1, ++m.count;
    return m;
}

// How well the glyphs matched and where: the share of their ink found, and the rectangle of the
// screen's pixels around that ink at the best shift.
struct Match {
    double share = 0;
    PixelRect ink;
};

// The share of the mask's ink found as ink on the screen (pixels nearer the text's colour than the
// background's) when the mask's right end stands at the caret's left edge and its top at the caret's
// top, at the best of small shifts; the pixels outside `area` count as missing.
Match glyphsMatch(const Image& shot, const PixelRect& area, const Found& caret, const Mask& mask, const Color& ink) {
    if (mask.count == 0) return {};
    const int left = caret.around.x0 - mask.width, top = caret.around.y0;
    // The background: the commonest colour in the caret's band left of it.
    std::map<std::tuple<int, int, int>, int> seen;
    for (int y = caret.around.y0; y < caret.around.y1; ++y)
        for (int x = std::max(area.x0, left); x < caret.around.x0; ++x) {
            const Color c = shot.colorAt(x, y);
            ++seen[{static_cast<int>(c.red * 32), static_cast<int>(c.green * 32), static_cast<int>(c.blue * 32)}];
        }
    Color back = Color::white();
    int most = 0;
    for (const auto& [k, n] : seen)
        if (n > most) most = n, back = Color{std::get<0>(k) / 32.0, std::get<1>(k) / 32.0, std::get<2>(k) / 32.0, 1};
    auto isInk = [&](int x, int y) {
        if (x < area.x0 || x >= area.x1 || y < area.y0 || y >= area.y1) return false;
        const Color c = shot.colorAt(x, y);
        return distance(c, ink) < distance(c, back);
    };
    Match best;
    for (int dy = -8; dy <= 8; ++dy)
        for (int dx = -8; dx <= 4; ++dx) {
            int hit = 0;
            PixelRect around{1 << 30, 1 << 30, -1, -1};
            for (int y = 0; y < mask.height; ++y)
                for (int x = 0; x < mask.width; ++x) {
                    if (!mask.ink[static_cast<std::size_t>(y * mask.width + x)]) continue;
                    const int sx = left + x + dx, sy = top + y + dy;
                    around = {std::min(around.x0, sx), std::min(around.y0, sy), std::max(around.x1, sx + 1),
                              std::max(around.y1, sy + 1)};
                    if (isInk(sx, sy)) ++hit;
                }
            const double share = static_cast<double>(hit) / mask.count;
            if (share > best.share) best = {share, around};
        }
    return best;
}

// A view drawn over the input that shows something where it stands, and where (in the screen's
// pixels, cut to the input's visible frame).
struct Cover {
    std::string what;
    PixelRect at;
};

bool showsSomething(const ui::View& v) {
    if (!v.backgroundColor().isClear() || !v.layer().backgroundColor().isClear() || !v.layer().contents().isNull()) return true;
    if (auto image = dynamic_cast<const ui::ImageView*>(&v)) return !image->image().isNull();
    if (auto label = dynamic_cast<const ui::Label*>(&v)) return !label->text().empty();
    return false;
}

PixelRect intersection(const PixelRect& a, const PixelRect& b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// Every view the screen draws after the input (its own subviews, later siblings and whatever comes
// after them) that shows something over the input's visible frame, and the clear button the field
// draws at its right end while it shows.
std::vector<Cover> coversOf(const ui::View& input, const PixelRect& area) {
    std::vector<Cover> out;
    bool after = false;
    std::function<void(const ui::View&)> walk = [&](const ui::View& v) {
        if (v.isHidden() || v.alpha() < 0.01) return;
        if (&v == &input) {
            after = true;
        } else if (after && showsSomething(v)) {
            const PixelRect at = intersection(pixels(v.convertRectToView(v.bounds(), nullptr)), area);
            if (!at.empty()) out.push_back({v.className(), at});
        }
        for (const auto& sub : v.subviews()) walk(*sub);
    };
    walk(*input.window());
    if (auto field = dynamic_cast<const ui::TextField*>(&input); field && field->showsClearButton()) {
        const PixelRect at = intersection(pixels(field->convertRectToView(field->clearButtonRect(), nullptr)), area);
        if (!at.empty()) out.push_back({"the clear button", at});
    }
    return out;
}

// The text of the input's last line, or for a one-line field its last four characters.
std::string lastTyped(const ui::View& input) {
    const std::string& text = textOf(input);
    const bool field = dynamic_cast<const ui::TextField*>(&input) != nullptr;
    std::u32string all = chars(field ? text : text.substr(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1));
    if (!field) {
        // A wrapped paragraph: the characters of the last line the view lays out.
        const auto& view = dynamic_cast<const ui::TextView&>(input);
        const double width = view.bounds().size.width - view.textContainerInset().left - view.textContainerInset().right - 10;
        const platform::TextFrame frame =
            platform::PangoText::frame(platform::encodeUtf8(all), view.font(), width, ui::TextDrawing::fromTopStyle(view.textAlignment()));
        if (!frame.lines().empty()) {
            // The characters of the last line the view lays out (counted in UTF-16 units, all of
            // one unit here).
            const auto& line = frame.lines().back();
            all = all.substr(std::min(all.size(), line.location), line.length);
        }
    }
    if (field && all.size() > 4) all = all.substr(all.size() - 4);
    return platform::encodeUtf8(all);
}

// Where a screen opens: the navigation stack over its home screen; `page` is the screen that shows
// the inputs once open.
struct Stage {
    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<ui::ViewController> home, page;
    void push(std::shared_ptr<ui::ViewController> screen) {
        page = screen;
        if (screen) nav->pushViewController(screen, false);
    }
};

void advanceClock(double seconds) { platform::MainLoop::instance().advance(seconds); }

struct Screen {
    const char* name;
    // Opens the screen; what else must live while it shows (a bar installed on a page) comes back
    // to be held.
    std::function<std::shared_ptr<void>(Stage&)> open;
};

void PrintTo(const Screen& screen, std::ostream* out) { *out << screen.name; }

class TypingInSightTest : public PostFixture, public ::testing::WithParamInterface<std::tuple<Screen, Edit>> {
protected:
    void SetUp() override {
        PostFixture::SetUp();
        registerPostScreens();
        registerDiyPostScreens();
        registerMineScreens();
        registerSearchScreen();
        ui::Keyboard::shared().resetForTesting();
    }
    void TearDown() override {
        if (auto first = window->firstResponder()) first->resignFirstResponder();
        PostFixture::TearDown();
    }

    // The input focused as the person does: a tap on it where the screen shows it, otherwise what
    // the screen's own button does (the reply bar waits below the screen until the keyboard rises).
    bool focus(const std::shared_ptr<ui::View>& input) {
        if (window->firstResponder() == input) return true;
        const ui::Rect shown = visibleFrame(*input);
        if (shown.width() > 4 && shown.height() > 4) window->tap(shown.center());
        if (window->firstResponder() != input) input->becomeFirstResponder();
        advance(0.5);
        return window->firstResponder() == input;
    }

    void edit(const std::shared_ptr<ui::View>& input, Edit e) {
        const bool field = std::dynamic_pointer_cast<ui::TextField>(input) != nullptr;
        std::string lines;
        for (std::size_t i = 0; i < kLines.size(); ++i) lines += (i ? "\n" : "") + kLines[i];
        switch (e) {
            case Edit::Typing: typeEach(input, field ? kFieldLine : kParagraph); break;
            case Edit::Return:
                if (field) {
                    typeEach(input, kFieldLine);
                    std::dynamic_pointer_cast<ui::TextField>(input)->pressReturn();
                } else {
                    typeEach(input, lines);
                }
                break;
            case Edit::Paste: paste(input, field ? kFieldLine : lines); break;
            case Edit::Delete:
                typeEach(input, field ? kFieldLine : kParagraph);
                deleteBackward(input, 2);
                break;
        }
        advance(0.5);
        window->layoutIfNeeded();
    }
};

TEST_P(TypingInSightTest, TheCaretAndTheLineBeingTypedStayInSight) {
    if (!platform::PangoText::fontAvailable()) GTEST_SKIP() << "no CJK face";
    const auto& [screen, e] = GetParam();
    // The inputs of the screen, each on a fresh opening of it.
    std::size_t count = 1;
    for (std::size_t index = 0; index < count; ++index) {
        nav->popToRootViewControllerAnimated(false);
        advance(1);
        Stage stage{nav, home, nullptr};
        auto keep = screen.open(stage);
        const auto page = stage.page;
        ASSERT_TRUE(page) << screen.name << " did not open";
        advance(0.5);
        window->layoutIfNeeded();
        std::vector<std::shared_ptr<ui::View>> inputs;
        // The window's: a search field stands in the navigation bar.
        collectInputs(window, inputs);
        ASSERT_FALSE(inputs.empty()) << screen.name << ": no editable input";
        count = inputs.size();
        const auto input = inputs[index];
        SCOPED_TRACE(std::string(screen.name) + " input " + std::to_string(index) + " (" + input->className() + ")");
        ASSERT_TRUE(focus(input));
        edit(input, e);
        if (window->firstResponder() != input) {
            // The return key of a one-line field that acts on it (a search, a send) puts the keyboard away.
            EXPECT_EQ(e, Edit::Return) << "only the return key ends editing";
            std::cout << "[row] " << screen.name << " #" << index << " " << editName(e) << ": the return key ended editing"
                      << (window->firstResponder() ? " (the keyboard moved on)" : "") << "\n";
            if (auto first = window->firstResponder()) first->resignFirstResponder();
            continue;
        }
        const Image shot = ui::ViewRenderer::renderScreen(kScale);
        const PixelRect area = pixels(visibleFrame(*input));
        const double lineHeight = fontOf(*input).size;
        const Found caret = caretOnScreen(shot, area, input->tintColor(), static_cast<int>(lineHeight * kScale * 0.6));
        const std::string last = lastTyped(*input);
        const Match match = caret.pixels ? glyphsMatch(shot, area, caret, glyphs(last, fontOf(*input)), inkOf(*input)) : Match{};
        std::cout << "[row] " << screen.name << " #" << index << " " << editName(e) << ": caret " << caret.pixels
                  << " px, " << (caret.pixels ? (caret.around.y1 - caret.around.y0) / kScale : 0) << " pt high; \""
                  << last << "\" matched " << static_cast<int>(match.share * 100) << "%\n";
        EXPECT_GE(caret.pixels, 20) << "the caret shows in the input";
        if (caret.pixels) EXPECT_GE((caret.around.y1 - caret.around.y0) / kScale, lineHeight) << "the caret's line is whole";
        EXPECT_GE(match.share, 0.85) << "the glyphs of \"" << last << "\" stand before the caret";
        // What the person reads last and the caret stand clear of whatever is drawn over the input.
        for (const Cover& cover : coversOf(*input, area)) {
            auto where = [](const PixelRect& r) {
                std::ostringstream text;
                text << "x " << r.x0 / kScale << "–" << r.x1 / kScale << " pt";
                return text.str();
            };
            if (caret.pixels)
                EXPECT_TRUE(intersection(caret.around, cover.at).empty())
                    << "the caret (" << where(caret.around) << ") lies under " << cover.what << " (" << where(cover.at) << ")";
            if (match.share > 0)
                EXPECT_TRUE(intersection(match.ink, cover.at).empty())
                    << "the glyphs of \"" << last << "\" (" << where(match.ink) << ") lie under " << cover.what << " ("
                    << where(cover.at) << ")";
        }
        input->resignFirstResponder();
        advance(0.5);
    }
}

const Screen kScreens[] = {
    {"review composer",
     [](Stage& stage) -> std::shared_ptr<void> {
         const Value params{
             {"request", {{"communityId", "2"}, {"communitysectionid", std::to_string(SampleCatalogue::kFirstSectionId)}, {"goToDisscussVC", false}}},
             {"bookItem", {{"bookId", std::to_string(SampleCatalogue::kFirstComicId)}, {"coverurl", ""}, {"name", "评论的漫画"},
                           {"author", "作者"}, {"bigbookview", "12"}}}};
         stage.push(ScreenRegistry::makeScreen(ScreenKind::PostBookComment, params));
         return nullptr;
     }},
    {"book picker",
     [](Stage& stage) -> std::shared_ptr<void> {
         const Value params{{"bookItem", {{"bookId", std::to_string(SampleCatalogue::kFirstComicId)}, {"name", "评论的漫画"}}}};
         auto composer = std::dynamic_pointer_cast<PostBookComment>(ScreenRegistry::makeScreen(ScreenKind::PostBookComment, params));
         if (!composer) return nullptr;
         stage.nav->pushViewController(composer, false);
         advanceClock(0.5);
         composer->chooseBook();
         advanceClock(0.5);
         if (stage.nav->topViewController() != composer) stage.page = stage.nav->topViewController();
         return nullptr;
     }},
    {"topic",
     [](Stage& stage) -> std::shared_ptr<void> {
         auto request = std::make_shared<PostNewTopicRequest>();
         request->communityId = "1";
         request->homeVC = stage.home;
         stage.push(std::make_shared<PostTopicVC>(request));
         return nullptr;
     }},
    {"picture topic",
     [](Stage& stage) -> std::shared_ptr<void> {
         auto request = std::make_shared<PostNewTopicRequest>();
         request->communityId = "3";
         request->discusstype = "2";
         request->homeVC = stage.home;
         stage.push(PostPictureRouter::uploadPage(request, platform::ImageCodec::decode(jpeg(160, 120)).image, [] {}));
         return nullptr;
     }},
    {"feedback",
     [](Stage& stage) -> std::shared_ptr<void> {
         stage.push(ScreenRegistry::makeScreen(ScreenKind::Feedback, Value::object()));
         return nullptr;
     }},
    {"search",
     [](Stage& stage) -> std::shared_ptr<void> {
         stage.push(ScreenRegistry::makeScreen(ScreenKind::Search, Value::object()));
         return nullptr;
     }},
    {"reply bar",
     [](Stage& stage) -> std::shared_ptr<void> {
         stage.push(std::make_shared<ui::ViewController>());
         return TopicReplyBar::install(stage.page->view(), {});
     }},
    {"bullet comment",
     [](Stage& stage) -> std::shared_ptr<void> {
         EXPECT_TRUE(Tool::setUserDefaultsWithKey(kUserDefaultsKey_danmuSet, true));
         stage.push(std::make_shared<ui::ViewController>());
         auto send = DanMuSendView::createWithXib();
         send->homeVC = stage.page;
         send->setDanmuInfo({{"imgurl", testsupport::unreachableAddress("p3.jpg")}, {"referer", "http://source.example/"}, {"pageid", "chapter-7-page-3"}});
         stage.page->view()->addSubview(send);
         return send;
     }},
};

INSTANTIATE_TEST_SUITE_P(EveryInput, TypingInSightTest,
                         ::testing::Combine(::testing::ValuesIn(kScreens),
                                            ::testing::Values(Edit::Typing, Edit::Return, Edit::Paste, Edit::Delete)),
                         [](const auto& info) {
                             std::string name = std::string(std::get<0>(info.param).name) + "_" + editName(std::get<1>(info.param));
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

}  // namespace
}  // namespace posttest
