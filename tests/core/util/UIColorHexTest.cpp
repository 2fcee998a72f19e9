/*
 * Checks how a colour text becomes a Color: surrounding white space and the prefixes are dropped,
 * and six remaining characters are read as three hex pairs, while any other tested length gives
 * the clear colour.
 */
#include "core/util/UIColorHex.h"
#include "tests/core/util/UtilTest.h"

using platform::Color;

class UIColorHexTest : public UtilTest {};

TEST_F(UIColorHexTest, AcceptedSpellingsGiveTheSameColour) {
    const Color expected = Color::rgb(0xFF, 0x21, 0x16);
    for (const char* text : {"#FF2116", "0xff2116", "0Xff2116", "FF2116", "  ff2116\n", "\t#ff2116 ", "0x#FF2116"}) {
        EXPECT_EQ(colorWithHexString(text), expected) << text;
    }
}

TEST_F(UIColorHexTest, OtherLengthsAreTransparent) {
    for (const char* text : {"#FFF", "FF211", "#FF21160", "FF2116FF", "", "      ", "0x", "#"}) {
        EXPECT_TRUE(colorWithHexString(text).isClear()) << text;
        EXPECT_EQ(colorWithHexString(text), Color::clear()) << text;
    }
}

TEST_F(UIColorHexTest, PairsAreReadUpToTheirFirstNonHexCharacter) {
    EXPECT_EQ(colorWithHexString("#1G2233"), Color::rgb(0x01, 0x22, 0x33));
    EXPECT_EQ(colorWithHexString("#GG2233"), Color::rgb(0, 0x22, 0x33));
    // Length counts characters, not bytes: 11漫233 is six characters in eight bytes. Its middle
    // pair, 漫2, starts with a non-hex character and so gives 0.
    EXPECT_EQ(colorWithHexString("#11漫233"), Color::rgb(0x11, 0, 0x33));
}

TEST_F(UIColorHexTest, OpacityIsPassedThrough) {
    EXPECT_EQ(colorWithHexString("#000000", 0.5), Color::rgb(0, 0, 0, 0.5));
    EXPECT_EQ(colorWithHexString("#FFFFFF"), Color::white());
    EXPECT_TRUE(colorWithHexString("#FFF", 1.0).isClear());
}
