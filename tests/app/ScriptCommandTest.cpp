#include <gtest/gtest.h>

#include "app/ScriptCommand.h"

namespace {

using Kind = ScriptCommand::Kind;

struct GoodLine {
    const char* line;
    Kind kind;
    std::string text;
    std::vector<double> numbers;
    long tag = 0;
};

class ScriptCommandGood : public ::testing::TestWithParam<GoodLine> {};

TEST_P(ScriptCommandGood, ReadsTheCommandAndItsArguments) {
    const GoodLine& c = GetParam();
    std::string error;
    auto command = ScriptCommand::parse(c.line, error);
    ASSERT_TRUE(command) << c.line << ": " << error;
    EXPECT_EQ(command->kind, c.kind) << c.line;
    EXPECT_EQ(command->text, c.text) << c.line;
    EXPECT_EQ(command->numbers, c.numbers) << c.line;
    EXPECT_EQ(command->tag, c.tag) << c.line;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ScriptCommandGood,
    ::testing::Values(GoodLine{"", Kind::None, "", {}}, GoodLine{"   # a comment", Kind::None, "", {}},
                      GoodLine{"tap 书架", Kind::TapText, "书架", {}},
                      // Texts keep their inner spaces; one number alone is a text (a label showing "1").
                      GoodLine{"  tap   开始 阅读  ", Kind::TapText, "开始 阅读", {}},
                      GoodLine{"tap 1", Kind::TapText, "1", {}},
                      GoodLine{"tap 10 abc", Kind::TapText, "10 abc", {}},
                      GoodLine{"tap 160 284.5", Kind::TapPoint, "", {160, 284.5}},
                      GoodLine{"tap -3 7", Kind::TapPoint, "", {-3, 7}},
                      GoodLine{"tap #42", Kind::TapTag, "", {}, 42},
                      GoodLine{"tap #-1", Kind::TapTag, "", {}, -1},
                      GoodLine{"item right", Kind::Item, "right", {}},
                      GoodLine{"item left", Kind::Item, "left", {}},
                      GoodLine{"swipe 300 300 60 300", Kind::Swipe, "", {300, 300, 60, 300}},
                      // Typed text keeps its inner spaces, numbers and marks as they are.
                      GoodLine{"type  求 一本  漫画 ", Kind::Type, "求 一本  漫画", {}},
                      GoodLine{"type 12345", Kind::Type, "12345", {}},
                      GoodLine{"type #1 'x'", Kind::Type, "#1 'x'", {}},
                      GoodLine{"key return", Kind::Key, "return", {}},
                      GoodLine{"wait 0", Kind::Wait, "", {0}}, GoodLine{"wait 0.25", Kind::Wait, "", {0.25}},
                      GoodLine{"wait 3600", Kind::Wait, "", {3600}},
                      GoodLine{"link lumbrel://?bigBookId=10001&source=x", Kind::Link, "lumbrel://?bigBookId=10001&source=x", {}},
                      GoodLine{"orientation 3", Kind::Orientation, "", {3}},
                      GoodLine{"orientation  0 ", Kind::Orientation, "", {0}},
                      GoodLine{"orientation 6", Kind::Orientation, "", {6}},
                      GoodLine{"network none", Kind::Network, "none", {}},
                      GoodLine{" network  mobile ", Kind::Network, "mobile", {}},
                      GoodLine{"server page-delay 1.5", Kind::ServerPageDelay, "", {1.5}},
                      GoodLine{" server  page-delay  0 ", Kind::ServerPageDelay, "", {0}},
                      GoodLine{"server page-delay 60", Kind::ServerPageDelay, "", {60}},
                      GoodLine{"shot 06-comic", Kind::Shot, "06-comic", {}}, GoodLine{"back", Kind::Back, "", {}},
                      GoodLine{"background", Kind::Background, "", {}}, GoodLine{"foreground", Kind::Foreground, "", {}},
                      GoodLine{"tree", Kind::Tree, "", {}}, GoodLine{"relaunch", Kind::Relaunch, "", {}},
                      GoodLine{"help", Kind::Help, "", {}}, GoodLine{"quit", Kind::Quit, "", {}},
                      GoodLine{"exit\r", Kind::Quit, "", {}}));

struct BadLine {
    const char* line;
    const char* message;  // a part of the error text
};

class ScriptCommandBad : public ::testing::TestWithParam<BadLine> {};

TEST_P(ScriptCommandBad, SaysWhatIsWrong) {
    const BadLine& c = GetParam();
    std::string error;
    EXPECT_FALSE(ScriptCommand::parse(c.line, error)) << c.line;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.line << " gave: " << error;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ScriptCommandBad,
    ::testing::Values(BadLine{"tapp 书架", "unknown command: tapp"}, BadLine{"TAP 书架", "unknown command: TAP"},
                      BadLine{"tap", "tap needs what to tap"}, BadLine{"tap #", "whole number after #"},
                      BadLine{"tap #abc", "whole number after #"}, BadLine{"tap #12x", "whole number after #"},
                      BadLine{"tap 10 20 30", "two numbers, not 3"}, BadLine{"tap nan 20", "not a number: nan"},
                      BadLine{"tap 10 inf", "not a number: inf"}, BadLine{"item", "item needs left or right"},
                      BadLine{"item middle", "item needs left or right"},
                      BadLine{"item right left", "item needs left or right"},
                      BadLine{"swipe 1 2 3", "swipe needs four numbers"},
                      BadLine{"type", "type needs the text"}, BadLine{"type   ", "type needs the text"},
                      BadLine{"key", "key needs the key"}, BadLine{"key enter", "key return"},
                      BadLine{"key return now", "key return"},
                      BadLine{"swipe 1 2 3 4 5", "swipe needs four numbers"},
                      BadLine{"swipe 1 2 x 4", "not a number: x"}, BadLine{"swipe 1 2 3 nan", "not a number: nan"},
                      BadLine{"wait", "wait needs one number of seconds"}, BadLine{"wait soon", "not \"soon\""},
                      BadLine{"wait -1", "from 0 to 3600"}, BadLine{"wait 3601", "from 0 to 3600"},
                      BadLine{"wait 1 2", "wait needs one number"}, BadLine{"wait 1s", "wait needs one number"},
                      BadLine{"wait nan", "wait needs one number"}, BadLine{"wait 0x10", "wait needs one number"},
                      BadLine{"link", "link needs one address"}, BadLine{"link a b", "link needs one address"},
                      BadLine{"orientation", "orientation needs one whole number from 0 to 6"},
                      BadLine{"orientation 7", "from 0 to 6"}, BadLine{"orientation -1", "from 0 to 6"},
                      BadLine{"orientation 3.5", "from 0 to 6"}, BadLine{"orientation 3 4", "from 0 to 6"},
                      BadLine{"orientation left", "from 0 to 6"},
                      BadLine{"network", "network needs none, wifi or mobile"},
                      BadLine{"network WiFi", "not \"WiFi\""}, BadLine{"network wifi mobile", "none, wifi or mobile"},
                      BadLine{"server", "server needs what to set: server page-delay SECONDS"},
                      BadLine{"server delay 1", "not \"delay 1\""},
                      BadLine{"server page-delay", "page-delay needs one number of seconds from 0 to 60"},
                      BadLine{"server page-delay 61", "from 0 to 60, not \"page-delay 61\""},
                      BadLine{"server page-delay -1", "from 0 to 60"}, BadLine{"server page-delay nan", "from 0 to 60"},
                      BadLine{"server page-delay inf", "from 0 to 60"}, BadLine{"server page-delay 2s", "from 0 to 60"},
                      BadLine{"server page-delay 1 2", "from 0 to 60"},
                      BadLine{"shot", "shot needs one plain name"}, BadLine{"shot ../up", "shot needs one plain name"},
                      BadLine{"shot a/b", "shot needs one plain name"}, BadLine{"shot .hidden", "shot needs one plain name"},
                      BadLine{"shot two words", "shot needs one plain name"}, BadLine{"back now", "back takes no arguments"},
                      BadLine{"tree all", "tree takes no arguments"}, BadLine{"quit 1", "quit takes no arguments"},
                      BadLine{"help tap", "help takes no arguments"}));

TEST(ScriptCommandHelp, ListsEveryCommandWithItsArguments) {
    const std::string help = ScriptCommand::helpText();
    for (const char* syntax : {"tap TEXT", "tap #TAG", "tap X Y", "item left|right", "swipe X1 Y1 X2 Y2", "type TEXT", "key return", "wait SECONDS",
                               "back", "background", "foreground", "link URL", "orientation N", "network none|wifi|mobile", "server page-delay SECONDS", "shot NAME", "tree", "relaunch", "help",
                               "quit", "exit"}) {
        EXPECT_NE(help.find("  " + std::string(syntax) + " "), std::string::npos) << syntax << " missing from\n" << help;
    }
    // Every command the help names is one the reader knows.
    std::string error;
    for (const char* name : {"back", "background", "foreground", "tree", "relaunch", "help", "quit", "exit"})
        EXPECT_TRUE(ScriptCommand::parse(name, error)) << name;
}

}  // namespace
