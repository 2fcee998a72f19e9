/*
 * Checks how the program's command line is turned into options, calling the parser directly
 * without starting the program. A good line yields an options object whose fields are compared one
 * by one; a bad line yields nothing and leaves its reason in the error string passed in. The wrong
 * lines are a table run through one parameterized test, so a new refusal needs only a new row. The
 * usage text is checked separately against a list of options kept by hand here.
 */
#include <gtest/gtest.h>

#include "app/ProgramOptions.h"

namespace {

using Args = std::vector<std::string>;

TEST(ProgramOptions, NoArgumentsMeanTheEmbeddedServerTheStableHomeAndTheWalk) {
    std::string error;
    auto options = ProgramOptions::parse(Args{}, error);
    ASSERT_TRUE(options) << error;
    EXPECT_TRUE(options->home.empty());
    EXPECT_TRUE(options->apiBase.empty());
    EXPECT_FALSE(options->fresh);
    EXPECT_FALSE(options->console);
    EXPECT_TRUE(options->script.empty());
    EXPECT_TRUE(options->screenshot.empty());
}

TEST(ProgramOptions, ReadsEveryOption) {
    std::string error;
    auto options = ProgramOptions::parse(Args{"--home", "h", "--fresh", "--api-base", "http://127.0.0.1:8080/", "--api-key",
                                              "k.pem", "--console", "--screenshots", "s", "--screenshot", "f.png"},
                                         error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->home, "h");
    EXPECT_TRUE(options->fresh);
    EXPECT_EQ(options->apiBase, "http://127.0.0.1:8080/");
    EXPECT_EQ(options->apiKey, "k.pem");
    EXPECT_TRUE(options->console);
    EXPECT_EQ(options->screenshots, "s");
    EXPECT_EQ(options->screenshot, "f.png");

    // Without --battery the level is unset, which is not the same as a charge of 0.
    EXPECT_FALSE(options->battery);

    // Asking for help is a successful parse that sets a flag, so acting on it is left to the
    // caller.
    options = ProgramOptions::parse(Args{"--script", "walk.txt", "-h"}, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->script, "walk.txt");
    EXPECT_TRUE(options->help);
}

TEST(ProgramOptions, TheBatteryLevelIsANumberFromZeroToOne) {
    struct Case {
        const char* text;
        double level;
    };
    // Both ends of the range are accepted. The 0 row also shows that the check below tests whether
    // a level is present, not whether it is nonzero.
    for (const Case& c : {Case{"0.19", 0.19}, Case{"1", 1}, Case{"0", 0}, Case{"1e0", 1}, Case{".5", 0.5}}) {
        std::string error;
        auto options = ProgramOptions::parse(Args{"--battery", c.text}, error);
        ASSERT_TRUE(options) << error;
        ASSERT_TRUE(options->battery) << c.text;
        EXPECT_DOUBLE_EQ(*options->battery, c.level) << c.text;
    }
}

struct WrongLine {
    Args args;
    const char* message;
};

class ProgramOptionsWrong : public ::testing::TestWithParam<WrongLine> {};

TEST_P(ProgramOptionsWrong, SaysWhatIsWrong) {
    std::string error;
    EXPECT_FALSE(ProgramOptions::parse(GetParam().args, error));
    // The message is matched as a part of the error, so a row may give only its telling end, such
    // as "not 0.5x".
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

// "0.5x" has a valid number at its start, so the whole text must be read as one. "nan" compares
// false with both bounds, so a test for below 0 or above 1 alone would let it through. "-0.2"
// starts with a dash yet is still reported as the battery's value.
INSTANTIATE_TEST_SUITE_P(
    Lines, ProgramOptionsWrong,
    ::testing::Values(WrongLine{{"--homes", "h"}, "unknown option --homes"}, WrongLine{{"walk.txt"}, "unexpected argument walk.txt"},
                      WrongLine{{"--home"}, "--home needs a folder"},
                      // The next option is not taken for the value that was left out.
                      WrongLine{{"--home", "--fresh"}, "--home needs a folder"},
                      WrongLine{{"--api-base"}, "--api-base needs an address"},
                      WrongLine{{"--api-key", "k.pem"}, "--api-key goes with --api-base"},
                      WrongLine{{"--battery"}, "--battery needs a number from 0 to 1"},
                      WrongLine{{"--battery", "full"}, "--battery needs a number from 0 to 1, not full"},
                      WrongLine{{"--battery", "0.5x"}, "not 0.5x"}, WrongLine{{"--battery", "nan"}, "not nan"},
                      WrongLine{{"--battery", "2"}, "--battery needs a number from 0 to 1, not 2"},
                      WrongLine{{"--battery", "1e9"}, "not 1e9"}, WrongLine{{"--battery", "-0.2"}, "not -0.2"},
                      WrongLine{{"--battery", "1.0001"}, "not 1.0001"}));

TEST(ProgramOptions, UsageNamesEveryOption) {
    const std::string usage = ProgramOptions::usage();
    // The value's placeholder is part of the match: a bare "--screenshot" would also be found
    // inside "--screenshots DIR".
    for (const char* option : {"--home DIR", "--fresh", "--api-base URL", "--api-key FILE", "--script FILE", "--console",
                               "--screenshots DIR", "--screenshot FILE", "--battery LEVEL", "--help"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

}  // namespace
