// What moves with the clock and what shows editing, on the rendered pixels: a spinner turns a step
// at a time and is still when stopped; a marquee label scrolls a text too wide for it and rests at
// its ends; a text view being edited shows the caret after its text (on the last line of a wrapped
// text, on a new line after a line break, at the start while empty) and none when it is not the
// first responder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/graphics/Image.h"
#include "platform/graphics/PangoText.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "platform/ui/MarqueeLabel.h"
#include "platform/ui/TextCaret.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewRenderer.h"
#include "tests/platform/ui/UITestFixture.h"

namespace {

namespace ui = platform::ui;
using platform::Color;
using platform::Image;

constexpr double kShotScale = 2;

// The pixels where two pictures differ, as a count and the rectangle (in points) around them.
struct ChangedArea {
    int pixels = 0;
    ui::Rect around;
};

ChangedArea changedPixels(const Image& a, const Image& b) {
    ChangedArea d;
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
    for (int y = 0; y < std::min(a.pixelHeight(), b.pixelHeight()); ++y)
        for (int x = 0; x < std::min(a.pixelWidth(), b.pixelWidth()); ++x) {
            const auto p = a.colorAt(x, y), q = b.colorAt(x, y);
            if (std::abs(p.red - q.red) + std::abs(p.green - q.green) + std::abs(p.blue - q.blue) <= 0.02) continue;
            ++d.pixels;
            minX = std::min(minX, x), minY = std::min(minY, y), maxX = std::max(maxX, x), maxY = std::max(maxY, y);
        }
    if (d.pixels > 0) d.around = {minX / kShotScale, minY / kShotScale, (maxX + 1 - minX) / kShotScale, (maxY + 1 - minY) / kShotScale};
    return d;
}

bool holds(const ui::Rect& outer, const ui::Rect& inner) {
    return inner.minX() >= outer.minX() - 0.5 && inner.minY() >= outer.minY() - 0.5 &&
           inner.maxX() <= outer.maxX() + 0.5 && inner.maxY() <= outer.maxY() + 0.5;
}

bool nearTint(const Color& c, const Color& want) {
    return std::abs(c.red - want.red) < 0.06 && std::abs(c.green - want.green) < 0.06 && std::abs(c.blue - want.blue) < 0.06;
}

class ClockAndCaretDrawingTest : public uitest::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        window->setBackgroundColor(Color::white());
        // Something else on the screen, which must not change.
        auto label = ui::make<ui::Label>(ui::Rect{10, 500, 300, 30});
        label->setText("不动的文字");
        window->addSubview(label);
    }
    Image shot() { return ui::ViewRenderer::render(*window, kShotScale); }
};

// Every style of spinner, animating: a step later the spokes differ, only inside the spinner; a
// whole turn later the picture is the first again. Stopped (and kept visible) it stands still.
TEST_F(ClockAndCaretDrawingTest, ASpinnerTurnsAStepEachTwelfthOfASecondAndStandsStillWhenStopped) {
    using Style = ui::ActivityIndicatorView::Style;
    for (Style style : {Style::WhiteLarge, Style::White, Style::Gray}) {
        SCOPED_TRACE(static_cast<int>(style));
        auto spinner = ui::make<ui::ActivityIndicatorView>(style);
        spinner->setColor(Color::rgb(40, 40, 200));
        spinner->setCenter({160, 200});
        window->addSubview(spinner);
        spinner->startAnimating();
        advance(0.01);
        const Image first = shot();
        advance(ui::ActivityIndicatorView::kStepInterval);
        const Image second = shot();
        const ChangedArea step = changedPixels(first, second);
        EXPECT_GT(step.pixels, 20) << "the spokes moved on";
        EXPECT_TRUE(holds(spinner->frame(), step.around)) << "only the spinner changed";
        advance(ui::ActivityIndicatorView::kStepInterval / 2);
        EXPECT_EQ(changedPixels(second, shot()).pixels, 0) << "one picture for the whole step";
        // The rest of a turn: twelve steps in all bring the first picture back.
        advance(1.0 - 1.5 * ui::ActivityIndicatorView::kStepInterval);
        EXPECT_EQ(changedPixels(first, shot()).pixels, 0) << "a whole turn";

        spinner->setHidesWhenStopped(false);
        spinner->stopAnimating();
        const Image stopped = shot();
        advance(ui::ActivityIndicatorView::kStepInterval * 5);
        EXPECT_EQ(changedPixels(stopped, shot()).pixels, 0) << "a stopped spinner stands still";
        spinner->removeFromSuperview();
    }
}

// A title too wide for its marquee label rests at its start, scrolls to its end, rests, and comes
// back, changing only the label's pixels; a title that fits never moves.
TEST_F(ClockAndCaretDrawingTest, AMarqueeLabelScrollsATextTooWideAndRestsAtItsEnds) {
    auto marquee = ui::make<ui::MarqueeLabel>(ui::Rect{20, 100, 120, 30}, 3.0, 1.0);
    marquee->setTextColor(Color::black());
    marquee->setText("一个比标签宽得多的标题在这里滚动着");
    ASSERT_TRUE(marquee->isScrolling());
    window->addSubview(marquee);
    const double pause = ui::MarqueeLabel::kPauseSeconds;
    const Image atStart = shot();
    advance(pause / 2);
    EXPECT_EQ(changedPixels(atStart, shot()).pixels, 0) << "resting at the start";
    advance(pause / 2 + 1.5);
    const ChangedArea halfway = changedPixels(atStart, shot());
    EXPECT_GT(halfway.pixels, 50) << "scrolling";
    EXPECT_TRUE(holds(marquee->frame(), halfway.around)) << "inside the label only";
    advance(1.5 + pause / 2);
    const Image atEnd = shot();
    EXPECT_GT(changedPixels(atStart, atEnd).pixels, 50);
    EXPECT_NEAR(marquee->scrollOffset(), marquee->textWidth() - marquee->width(), 1e-6) << "at the text's end";
    advance(pause / 2 + 3.0);
    EXPECT_EQ(changedPixels(atStart, shot()).pixels, 0) << "back at the start";

    auto fits = ui::make<ui::MarqueeLabel>(ui::Rect{20, 300, 280, 30}, 3.0, 1.0);
    fits->setText("短标题");
    window->addSubview(fits);
    marquee->removeFromSuperview();
    const Image still = shot();
    advance(pause + 1.5);
    EXPECT_EQ(changedPixels(still, shot()).pixels, 0) << "a text that fits stands still";
}

// The caret of a text view in the tint: after the text on its last line (below the first when the
// text wraps), at the start of a new line after a line break, at the start while empty (the
// placeholder showing); none when not editing.
TEST_F(ClockAndCaretDrawingTest, ATextViewBeingEditedShowsTheCaretAfterItsTextInTheTint) {
    if (!platform::PangoText::fontAvailable()) GTEST_SKIP() << "no CJK face";
    const Color tint = Color::rgb(255, 0, 0);
    auto view = ui::make<ui::TextView>(ui::Rect{20, 40, 200, 160});
    view->setFont(platform::Font::systemFontOfSize(16));
    view->setTintColor(tint);
    view->setPlaceholder("说点什么");
    window->addSubview(view);
    const ui::Rect area{20, 40, 200, 160};
    // The tint's pixels inside the view: how many, and their rectangle in points.
    auto caret = [&]() {
        const Image picture = shot();
        ChangedArea d;
        int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
        for (int y = int(area.minY() * kShotScale); y < int(area.maxY() * kShotScale); ++y)
            for (int x = int(area.minX() * kShotScale); x < int(area.maxX() * kShotScale); ++x) {
                if (!nearTint(picture.colorAt(x, y), tint)) continue;
                ++d.pixels;
                minX = std::min(minX, x), minY = std::min(minY, y), maxX = std::max(maxX, x), maxY = std::max(maxY, y);
            }
        if (d.pixels > 0)
            d.around = {minX / kShotScale - area.x(), minY / kShotScale - area.y(), (maxX + 1 - minX) / kShotScale,
                        (maxY + 1 - minY) / kShotScale};
        return d;
    };
    const double inset = view->textContainerInset().left + 5;
    const double top = view->textContainerInset().top;

    view->setText("一行");
    EXPECT_EQ(caret().pixels, 0) << "no caret while not editing";

    struct Case {
        const char* name;
        std::string text;
        int line;             // the line the caret stands on, from 0
        bool atLineStart;     // at the start of that line
    };
    const Case cases[] = {
        {"empty, the placeholder showing", "", 0, true},
        {"one line", "一行", 0, false},
        {"wrapped", "这是一段很长的文字，这是一段很长的文字，这是一段很长的文字", -1, false},
        {"after a line break", "第一行\n", 1, true},
    };
    ASSERT_TRUE(view->becomeFirstResponder());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->setText(c.text);
        const ChangedArea seen = caret();
        ASSERT_GT(seen.pixels, 0) << "a caret shows";
        EXPECT_NEAR(seen.around.width(), ui::TextCaret::kWidth, 0.6) << "two points wide";
        EXPECT_GT(seen.around.height(), 14) << "a line high";
        const double lineHeight = seen.around.height();
        if (c.atLineStart) EXPECT_NEAR(seen.around.x(), inset, 0.6);
        else EXPECT_GT(seen.around.x(), inset + 10) << "after the text";
        if (c.line >= 0) {
            EXPECT_NEAR(seen.around.y(), top + c.line * lineHeight, lineHeight / 3) << "on line " << c.line;
        } else {
            EXPECT_GT(seen.around.y(), top + lineHeight / 2) << "below the first line";
        }
    }

    // Typing moves it along.
    view->setText("");
    view->insertText("一行");
    const double before = caret().around.x();
    view->insertText("又多了几个字");
    EXPECT_GT(caret().around.x(), before + 40);

    ASSERT_TRUE(view->resignFirstResponder());
    EXPECT_EQ(caret().pixels, 0) << "none once it is not the first responder";
}

}  // namespace
