/*
 * Checks which texts are read as decimal numbers, using a table where no value means refusal, so
 * that "0" stays distinct from a failure.
 */
#include <gtest/gtest.h>

#include "platform/foundation/DecimalText.h"

TEST(DecimalTextTest, OnlyPlainDigitsThatFitAreNumbers) {
    struct Case {
        const char* text;
        std::optional<long long> expected;
    };
    // Any 18-digit number fits in a long long, whose maximum has 19 digits, so the length limit
    // alone rules out overflow.
    const Case cases[] = {
        {"0", 0},
        {"7", 7},
        {"0042", 42},
        {"4294967296", 4294967296LL},              // past 32 bits
        {"999999999999999999", 999999999999999999LL},  // 18 digits, the longest taken
        {"1000000000000000000", std::nullopt},     // 19 digits
        {"", std::nullopt},
        {"-5", std::nullopt},
        {"+5", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"12a", std::nullopt},
        {"1.0", std::nullopt},
        {"١٢", std::nullopt},  // digits of another script
    };
    for (const auto& c : cases) EXPECT_EQ(platform::decimalValue(c.text), c.expected) << '"' << c.text << '"';
}
