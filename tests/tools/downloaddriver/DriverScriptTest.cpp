// The download driver's command line: steps in order, ids checked as decimal numbers.
#include <gtest/gtest.h>

#include "tools/downloaddriver/DriverScript.h"

namespace {

using Kind = DriverStep::Kind;

// Puts the two server options in front of the steps, so that a case's outcome depends on its steps
// alone.
std::vector<std::string> withServer(std::vector<std::string> steps) {
    std::vector<std::string> args = {"--home", "/tmp/h", "--api-base", "http://127.0.0.1:1/"};
    args.insert(args.end(), steps.begin(), steps.end());
    return args;
}

TEST(DriverScriptTest, StepsComeInOrderWithTheirValues) {
    std::string error;
    // These 14 words make 8 steps, since some words are values of the step before them. A value
    // taken for a step, or the reverse, would shift the indexes checked below.
    auto script = DriverScript::parse(withServer({"queue", "200001", "20000100001,20000100002", "background", "lists", "5",
                                                  "suspend", "recover", "wait", "2.5", "check", "/tmp/i", "urls", "/tmp/u"}),
                                      error);
    // Stops the test here on a refusal, because the lines below dereference the script.
    ASSERT_TRUE(script.has_value()) << error;
    EXPECT_EQ(script->home, "/tmp/h");
    EXPECT_EQ(script->apiBase, "http://127.0.0.1:1/");
    ASSERT_EQ(script->steps.size(), 8u);
    EXPECT_EQ(script->steps[0].kind, Kind::Queue);
    EXPECT_EQ(script->steps[0].book, 200001);
    // The ids are beyond 32 bits, so this also shows that they are not cut short. The extra
    // parentheses keep the macro from splitting the list at its comma.
    EXPECT_EQ(script->steps[0].parts, (std::vector<long long>{20000100001LL, 20000100002LL}));
    EXPECT_EQ(script->steps[1].kind, Kind::Background);
    EXPECT_EQ(script->steps[2].kind, Kind::Lists);
    EXPECT_EQ(script->steps[3].kind, Kind::Suspend);
    EXPECT_EQ(script->steps[4].kind, Kind::Recover);
    EXPECT_EQ(script->steps[5].kind, Kind::Wait);
    EXPECT_DOUBLE_EQ(script->steps[5].seconds, 2.5);
    EXPECT_EQ(script->steps[6].kind, Kind::Check);
    EXPECT_EQ(script->steps[6].file, "/tmp/i");
    EXPECT_EQ(script->steps[7].kind, Kind::Urls);
    EXPECT_EQ(script->steps[7].file, "/tmp/u");

    // Seven words, four steps: the steps without a value sit next to ones that take one or two, so
    // a miscounted value would show up in the step after it.
    script = DriverScript::parse(withServer({"pause-all", "delete", "200001", "5,6", "resume-all", "resume", "200001"}), error);
    ASSERT_TRUE(script.has_value()) << error;
    ASSERT_EQ(script->steps.size(), 4u);
    EXPECT_EQ(script->steps[0].kind, Kind::PauseAll);
    EXPECT_EQ(script->steps[1].kind, Kind::Delete);
    EXPECT_EQ(script->steps[1].parts, (std::vector<long long>{5, 6}));
    EXPECT_EQ(script->steps[2].kind, Kind::ResumeAll);
    EXPECT_EQ(script->steps[3].kind, Kind::ResumeBook);
    EXPECT_EQ(script->steps[3].book, 200001);
}

TEST(DriverScriptTest, BadCommandLinesAreRefusedWithTheirCause) {
    const std::vector<std::vector<std::string>> cases = {
        {"queue", "200001"},                      // no chapters
        {"queue", "2000x1", "1"},                 // a book id that is no number
        {"queue", "200001", "1,,2"},              // an empty chapter id
        {"queue", "200001", "-1"},                // a sign
        {"queue", "200001", "1 OR 1=1"},          // not a decimal number
        {"delete", "200001"},                     // no chapters
        {"delete", "../1", "1"},                  // a path for a book id
        {"resume"},                               // no book
        {"resume", "1,2"},                        // one book only
        {"wait"},                                 // no seconds
        {"wait", "-1"},                           // negative
        {"run", "nan"},                           // not a number
        {"urls"},                                 // no file
        {"fly"},                                  // unknown
    };
    for (const auto& steps : cases) {
        // A fresh text for each case, so a message left by an earlier one can't satisfy the check
        // that a cause was given.
        std::string error;
        // Prints the steps with a failure, which would otherwise not tell which case of the loop
        // it came from.
        SCOPED_TRACE(::testing::PrintToString(steps));
        EXPECT_FALSE(DriverScript::parse(withServer(steps), error).has_value());
        EXPECT_FALSE(error.empty());
    }
    std::string error;
    // Built without withServer: the step and the home are ones accepted above, which leaves the
    // absent server address as the cause. The message has to name the option, not just be present.
    EXPECT_FALSE(DriverScript::parse({"--home", "/tmp/h", "recover"}, error).has_value());
    EXPECT_NE(error.find("--api-base"), std::string::npos);
}

}  // namespace
