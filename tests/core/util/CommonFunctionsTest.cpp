/*
 * Checks the conversion of whole numbers to text, down to the smallest 64-bit value, and the
 * ordering of version strings. Versions compare part by part as numbers, so 3.10 follows 3.9 and
 * 3.06 equals 3.6.
 */
#include <climits>

#include "core/util/CommonFunctions.h"
#include "tests/core/util/UtilTest.h"

TEST(CommonFunctionsTest, StringFromLong) {
    EXPECT_EQ(stringFromLong(-5), "-5");
    EXPECT_EQ(stringFromLong(0), "0");
    EXPECT_EQ(stringFromLong(1234567890123LL), "1234567890123");
    EXPECT_EQ(stringFromLong(LLONG_MIN), "-9223372036854775808");
}

TEST(CommonFunctionsTest, VersionOrdering) {
    using R = ComparisonResult;
    struct Case { const char* a; const char* b; R result; };
    const Case cases[] = {
        {"3.3.1", "3.3", R::Descending}, {"3.3", "3.3.0", R::Same},     {"3.9", "3.10", R::Ascending},
        {"1.2", "1.2.0", R::Same},       {"2", "1.9.9", R::Descending},  {"1.10", "1.9", R::Descending},
        {"3.6.0", "3.6.0", R::Same},     {"3.06", "3.6", R::Same},       {"", "", R::Same},
        {"", "0", R::Ascending},         {"1.0a", "1.0b", R::Ascending}, {"1.2b10", "1.2b9", R::Descending},
        {"10.0", "9.9", R::Descending},  {"3.3.0.1", "3.3", R::Descending},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(compareVersionString(c.a, c.b), c.result) << c.a << " vs " << c.b;
        // Swapping the arguments must reverse the answer. The negation works only while Ascending
        // and Descending are opposite numbers and Same is zero.
        EXPECT_EQ(static_cast<int>(compareVersionString(c.b, c.a)), -static_cast<int>(c.result)) << c.b << " vs " << c.a;
    }
}
