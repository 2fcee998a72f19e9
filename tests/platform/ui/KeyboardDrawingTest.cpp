// What the keyboard and a text field draw of what they are given, on the rendered pixels: the
// return key's label and colour by the edited field's return key type, the number and phone pads by
// its keyboard type, the caret in the field's tint and the clear button by its mode.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/device/Screen.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/KeyboardLayout.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewRenderer.h"
#include "tests/platform/ui/UITestFixture.h"

namespace {

namespace ui = platform::ui;
namespace layout = platform::ui::keyboardlayout;
using platform::Color;
using platform::Image;

bool nearColour(const Color& c, const Color& want, double tolerance = 0.04) {
    return std::abs(c.red - want.red) < tolerance && std::abs(c.green - want.green) < tolerance &&
           std::abs(c.blue - want.blue) < tolerance;
}

class KeyboardDrawingTest : public uitest::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        platform::Screen::setBounds(320, 568);
        platform::ImageCodec::installNamedLoader();
        ui::Keyboard::shared().resetForTesting();
        window->setBackgroundColor(Color::white());
        field = ui::make<ui::TextField>(ui::Rect{20, 100, 200, 30});
        window->addSubview(field);
    }
    void TearDown() override {
        field.reset();
        ui::Keyboard::shared().resetForTesting();
        platform::Image::setNamedLoader({});
        platform::Screen::reset();
        UITest::TearDown();
    }
    static Image shot() { return ui::ViewRenderer::renderScreen(2); }
    // A rectangle of points of an image drawn at two pixels a point.
    static Image crop(const Image& image, const ui::Rect& r) {
        platform::GraphicsContext ctx(r.size, true, 2);
        ctx.drawImage(image, {-r.x(), -r.y(), image.size().width, image.size().height});
        return ctx.image();
    }
    static int differing(const Image& a, const Image& b) {
        int n = 0;
        for (int y = 0; y < std::min(a.pixelHeight(), b.pixelHeight()); ++y)
            for (int x = 0; x < std::min(a.pixelWidth(), b.pixelWidth()); ++x) {
                const auto p = a.colorAt(x, y), q = b.colorAt(x, y);
                n += std::abs(p.red - q.red) + std::abs(p.green - q.green) + std::abs(p.blue - q.blue) > 0.1;
            }
        return n;
    }
    static int pixelsNear(const Image& image, const Color& color) {
        int n = 0;
        for (int y = 0; y < image.pixelHeight(); ++y)
            for (int x = 0; x < image.pixelWidth(); ++x) n += nearColour(image.colorAt(x, y), color);
        return n;
    }
    // The keyboard's area on the 320 × 568 screen, and its return key there.
    static ui::Rect keyboardArea() { return {0, 568 - 216, 320, 216}; }
    static ui::Rect returnKeyArea() {
        const ui::Rect r = layout::returnKey(320);
        return {r.x(), 568 - 216 + r.y(), r.width(), r.height()};
    }

    std::shared_ptr<ui::TextField> field;
};

// Each return key type: its own label (the default one the picture's "换行" itself), grey for a
// new line and "next", blue with white ink for an action.
TEST_F(KeyboardDrawingTest, TheReturnKeyShowsTheLabelAndColourOfTheFieldsType) {
    using Key = ui::TextField::ReturnKey;
    struct Case {
        Key key;
        bool action;
    };
    const Case cases[] = {{Key::Default, false}, {Key::Go, true},   {Key::Search, true},
                          {Key::Send, true},     {Key::Done, true}, {Key::Next, false}};
    const Image picture = crop(Image::named("keyboard_pinyin_320"),
                               {returnKeyArea().x(), returnKeyArea().y() - (568 - 216), returnKeyArea().width(),
                                returnKeyArea().height()});
    ASSERT_FALSE(picture.isNull());
    std::vector<Image> keys;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.key));
        field->setReturnKeyType(c.key);
        ASSERT_TRUE(field->becomeFirstResponder());
        const Image key = crop(shot(), returnKeyArea());
        const Color fill = c.action ? layout::actionKey() : layout::functionKey();
        // The key's face a few points in from its corner, and ink of the label's colour in it.
        EXPECT_TRUE(nearColour(key.colorAt(8, 8), fill));
        EXPECT_GT(pixelsNear(key, c.action ? Color::white() : Color::black()), 40) << "a label is drawn";
        if (c.key == Key::Default) EXPECT_LE(differing(key, picture), 20) << "the picture's own \"换行\"";
        for (const Image& other : keys) EXPECT_GT(differing(key, other), 40) << "a label of its own";
        keys.push_back(key);
        field->resignFirstResponder();
    }
}

// A number pad or phone pad field shows its pad's picture over the keyboard's area (without a
// return key); the letter keyboard shows for the others.
TEST_F(KeyboardDrawingTest, NumberAndPhonePadFieldsShowTheirPad) {
    using Type = ui::TextField::KeyboardType;
    struct Case {
        Type type;
        const char* picture;
    };
    const Case cases[] = {{Type::NumberPad, "keyboard_numberpad_320"},
                          {Type::PhonePad, "keyboard_phonepad_320"},
                          {Type::Default, "keyboard_pinyin_320"}};
    std::vector<Image> pads;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        field->setKeyboardType(c.type);
        field->setReturnKeyType(ui::TextField::ReturnKey::Send);
        ASSERT_TRUE(field->becomeFirstResponder());
        const Image shown = crop(shot(), keyboardArea());
        const Image picture = Image::named(c.picture);
        ASSERT_FALSE(picture.isNull());
        const int off = differing(shown, crop(picture, {0, 0, 320, 216}));
        if (c.type == Type::Default) EXPECT_GT(off, 100) << "the letter keyboard's return key is the field's";
        else EXPECT_LE(off, 20) << "the pad's picture as it is";
        for (const Image& other : pads) EXPECT_GT(differing(shown, other), 1000);
        pads.push_back(shown);
        field->resignFirstResponder();
    }
}

// While editing, the caret stands after the text in the field's tint; with its mode "while
// editing" the clear button shows at the right end while there is text, and a tap on it clears it.
TEST_F(KeyboardDrawingTest, TheCaretIsDrawnInTheTintAndTheClearButtonWhileEditing) {
    const Color tint = Color::rgb(255, 0, 0);
    field->setTintColor(tint);
    field->setText("abc");
    field->setClearButtonMode(ui::TextField::ViewMode::WhileEditing);
    const ui::Rect fieldArea{20, 100, 200, 30};
    const ui::Rect button = field->clearButtonRect();
    const ui::Rect buttonArea{20 + button.x(), 100 + button.y(), button.width(), button.height()};

    Image idle = crop(shot(), fieldArea);
    EXPECT_EQ(pixelsNear(idle, tint), 0) << "no caret while not editing";
    EXPECT_LE(differing(crop(shot(), buttonArea), crop(Image::filled(Color::white(), {320, 568}, 2), buttonArea)), 0)
        << "no clear button while not editing";

    ASSERT_TRUE(field->becomeFirstResponder());
    Image editing = crop(shot(), fieldArea);
    const int caret = pixelsNear(editing, tint);
    // Two points wide and about a line high, at two pixels a point.
    EXPECT_GE(caret, 2 * 2 * 15 * 2);
    const Image disc = crop(shot(), buttonArea);
    EXPECT_TRUE(nearColour(disc.colorAt(int(button.width()), int(button.height()) / 2 - 8), Color::rgb(180, 180, 186), 0.08))
        << "the clear button's grey disc";
    EXPECT_TRUE(nearColour(disc.colorAt(int(button.width()), int(button.height())), Color::white(), 0.1)) << "its white cross";

    // The caret stands after the text: more text moves it right.
    auto caretX = [&](const Image& image) {
        for (int x = image.pixelWidth() - 1; x >= 0; --x)
            for (int y = 0; y < image.pixelHeight(); ++y)
                if (nearColour(image.colorAt(x, y), tint)) return x;
        return -1;
    };
    const int before = caretX(editing);
    field->insertText("defg");
    EXPECT_GT(caretX(crop(shot(), fieldArea)), before + 20);

    window->tap({buttonArea.midX(), buttonArea.midY()});
    EXPECT_EQ(field->text(), "");
    EXPECT_TRUE(field->isEditing());
    const Image cleared = crop(shot(), fieldArea);
    EXPECT_GT(pixelsNear(cleared, tint), 0) << "the caret at the start";
    EXPECT_LE(differing(crop(shot(), buttonArea), crop(Image::filled(Color::white(), {320, 568}, 2), buttonArea)), 0)
        << "no clear button without text";
}

}  // namespace
