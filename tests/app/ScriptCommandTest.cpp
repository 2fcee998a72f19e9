/*
 * Pins down how one line of a script is read, with no window or runner involved: a line goes into
 * ScriptCommand::parse, and out comes either a command or an error text. Two tables drive most of
 * it: rows that must parse are compared field by field, and rows that must be refused are matched
 * against a piece of the message. The number of views in an await has a test of its own, since the
 * first table has no column for it. The last tests read the help text back, check its layout, and
 * feed some of its command names to the same parser. The tests share no state, so their order does
 * not matter.
 */
#include <sstream>

#include <gtest/gtest.h>

#include "app/ScriptCommand.h"

namespace {

using Kind = ScriptCommand::Kind;

// One accepted line and the fields it must give. The last two members have defaults, so a short
// row still checks that tag is 0 and target is Text. Rows are filled by position: one that sets
// target has to write the tag before it, as in {}, 0, Target::Name.
struct GoodLine {
    const char* line;
    Kind kind;
    // The argument with the spaces around it and any leading @ taken off; empty for commands that
    // yield numbers or a tag.
    std::string text;
    // Compared exactly, with no tolerance: "0.15" passes because reading it must give the same
    // double as the literal 0.15.
    std::vector<double> numbers;
    long tag = 0;
    // Tells the forms of an await apart, which share one kind: "await @StickerView" is Await with
    // Name, "await #3101" is Await with Tag. A tap has a kind for each form instead, so "tap @..."
    // is TapNamed and its target stays Text.
    ScriptCommand::Target target = ScriptCommand::Target::Text;
};

// Holds no state; it lets each row run as a test of its own, so one wrong row does not hide the
// others.
class ScriptCommandGood : public ::testing::TestWithParam<GoodLine> {};

TEST_P(ScriptCommandGood, ReadsTheCommandAndItsArguments) {
    const GoodLine& c = GetParam();
    std::string error;
    auto command = ScriptCommand::parse(c.line, error);
    // Has to be an ASSERT: the lines below dereference the command, which is empty when the line
    // was refused. The script line is put in the messages because the test's own name carries just
    // the row's index.
    ASSERT_TRUE(command) << c.line << ": " << error;
    EXPECT_EQ(command->kind, c.kind) << c.line;
    EXPECT_EQ(command->text, c.text) << c.line;
    EXPECT_EQ(command->numbers, c.numbers) << c.line;
    EXPECT_EQ(command->tag, c.tag) << c.line;
    EXPECT_EQ(command->target, c.target) << c.line;
}

// Blank lines and comments are commands of kind None, not errors. A tap is a point when both of
// its words are numbers, so "tap 160 284.5" is one, while "tap 1" and "tap 10 abc" are texts.
// Limits are tried at their ends, which are included: wait 0 and 3600, orientation 1 and 6,
// page-delay 0 and 60. The "\r" after exit stands for a script with Windows line ends, where the
// carriage return has to go with the other white space.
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
                      GoodLine{"drag 187 600 187 100", Kind::Drag, "", {187, 600, 187, 100}},
                      // Typed text keeps its inner spaces, numbers and marks as they are.
                      GoodLine{"type  求 一本  漫画 ", Kind::Type, "求 一本  漫画", {}},
                      GoodLine{"type 12345", Kind::Type, "12345", {}},
                      GoodLine{"type #1 'x'", Kind::Type, "#1 'x'", {}},
                      GoodLine{"key return", Kind::Key, "return", {}},
                      GoodLine{"wait 0", Kind::Wait, "", {0}}, GoodLine{"wait 0.25", Kind::Wait, "", {0.25}},
                      GoodLine{"wait 3600", Kind::Wait, "", {3600}},
                      GoodLine{"link lumbrel://?bigBookId=10001&source=x", Kind::Link, "lumbrel://?bigBookId=10001&source=x", {}},
                      GoodLine{"orientation 3", Kind::Orientation, "", {3}},
                      GoodLine{"orientation  1 ", Kind::Orientation, "", {1}},
                      GoodLine{"orientation 6", Kind::Orientation, "", {6}},
                      GoodLine{"network none", Kind::Network, "none", {}},
                      GoodLine{" network  mobile ", Kind::Network, "mobile", {}},
                      GoodLine{"server page-delay 1.5", Kind::ServerPageDelay, "", {1.5}},
                      GoodLine{" server  page-delay  0 ", Kind::ServerPageDelay, "", {0}},
                      GoodLine{"server page-delay 60", Kind::ServerPageDelay, "", {60}},
                      GoodLine{"server list-delay 0.15", Kind::ServerListDelay, "", {0.15}},
                      GoodLine{"server refuse bigbookcollectadd", Kind::ServerRefuse, "bigbookcollectadd", {}},
                      GoodLine{"server refuse /images/page/", Kind::ServerRefuse, "/images/page/", {}},
                      GoodLine{"server refuse off", Kind::ServerRefuse, "off", {}},
                      GoodLine{"shot 06-comic", Kind::Shot, "06-comic", {}}, GoodLine{"back", Kind::Back, "", {}},
                      GoodLine{"background", Kind::Background, "", {}}, GoodLine{"foreground", Kind::Foreground, "", {}},
                      GoodLine{"tree", Kind::Tree, "", {}}, GoodLine{"tree 05-mine", Kind::Tree, "05-mine", {}},
                      GoodLine{"relaunch", Kind::Relaunch, "", {}},
                      // Awaited texts keep their inner spaces, as tap TEXT does.
                      GoodLine{"await  漫画名 | 作者 ^_^ ", Kind::Await, "漫画名 | 作者 ^_^", {}},
                      GoodLine{"await 1", Kind::Await, "1", {}},
                      GoodLine{"await-gone 收藏成功", Kind::AwaitGone, "收藏成功", {}},
                      GoodLine{"await-selected 完成(3)", Kind::AwaitSelected, "完成(3)", {}},
                      // A view found by its class or the picture it shows, and by its tag.
                      GoodLine{"tap @TarnStampSubCollectionViewCell", Kind::TapNamed, "TarnStampSubCollectionViewCell", {}},
                      GoodLine{"await @StickerView", Kind::Await, "StickerView", {}, 0, ScriptCommand::Target::Name},
                      GoodLine{"await-gone  @M2HelpView ", Kind::AwaitGone, "M2HelpView", {}, 0, ScriptCommand::Target::Name},
                      GoodLine{"await #3101", Kind::Await, "", {}, 3101, ScriptCommand::Target::Tag},
                      GoodLine{"settle", Kind::Settle, "", {}}, GoodLine{"timeout 30", Kind::Timeout, "", {30}},
                      GoodLine{"timeout 0.5", Kind::Timeout, "", {0.5}},
                      GoodLine{"help", Kind::Help, "", {}}, GoodLine{"quit", Kind::Quit, "", {}},
                      GoodLine{"exit\r", Kind::Quit, "", {}}));

// `await @NAME xN` reads the name and the number of views; without the number any number from one
// on passes.
TEST(ScriptCommandCount, AwaitReadsHowManyViewsShowTheName) {
    std::string error;
    // The extra spaces are deliberate: they must neither end up in the name nor hide the count, so
    // the text is the bare name and x3 goes to count.
    auto counted = ScriptCommand::parse("await  @circle_select_grade x3 ", error);
    ASSERT_TRUE(counted) << error;
    EXPECT_EQ(counted->target, ScriptCommand::Target::Name);
    EXPECT_EQ(counted->text, "circle_select_grade");
    EXPECT_EQ(counted->count, 3);
    auto none = ScriptCommand::parse("await @star x0", error);
    ASSERT_TRUE(none) << error;
    // Zero is a real request, that no view shows the picture, and must stay distinct from a
    // missing number.
    EXPECT_EQ(none->count, 0);
    auto any = ScriptCommand::parse("await @star", error);
    ASSERT_TRUE(any) << error;
    // -1 marks that no count was given; 0 could not serve, as x0 already has a meaning.
    EXPECT_EQ(any->count, -1);
}

// One refused line and what its error must say. Matching a part lets a row pin the whole reason or
// just the usage. The part must not be empty, because an empty string is found in any error.
struct BadLine {
    const char* line;
    const char* message;  // a part of the error text
};

class ScriptCommandBad : public ::testing::TestWithParam<BadLine> {};

TEST_P(ScriptCommandBad, SaysWhatIsWrong) {
    const BadLine& c = GetParam();
    std::string error;
    // An EXPECT is enough here, as nothing is dereferenced afterwards, and the message check still
    // runs to show what the error was.
    EXPECT_FALSE(ScriptCommand::parse(c.line, error)) << c.line;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.line << " gave: " << error;
}

// Many rows sit just past a limit that the accepted rows touch: wait -1 and 3601, orientation 0
// and 7, x1001. "nan", "inf" and "0x10" are here because C's strtod takes them as numbers while a
// script must not. "tap nan 20" is refused as a bad point, unlike "tap 10 abc", which is a text.
// Zero is fine for wait but not for timeout. Names for shot and tree are refused with a slash, and
// shot also refuses a leading dot. A count belongs to await alone, so "await-gone @star x3" fails
// on its name.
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
                      BadLine{"drag 1 2 3", "drag needs four numbers"},
                      BadLine{"wait", "wait needs one number of seconds"}, BadLine{"wait soon", "from 0 to 3600: \"soon\" is not a number"},
                      BadLine{"wait -1", "from 0 to 3600: -1 is less than 0"}, BadLine{"wait 3601", "from 0 to 3600: 3601 is more than 3600"},
                      BadLine{"wait 1 2", "wait needs one number of seconds from 0 to 3600: there are 2 words"}, BadLine{"wait 1s", "wait needs one number"},
                      BadLine{"wait nan", "wait needs one number"}, BadLine{"wait 0x10", "wait needs one number"},
                      BadLine{"link", "link needs one address"}, BadLine{"link a b", "link needs one address"},
                      BadLine{"orientation",
                              "orientation needs one whole number from 1 to 6 (1 portrait, 2 upside down, 3 and 4 "
                              "landscape, 5 face up, 6 face down)"},
                      BadLine{"orientation 7", "from 1 to 6"}, BadLine{"orientation 0", "from 1 to 6"},
                      BadLine{"orientation -1", "from 1 to 6"},
                      BadLine{"orientation 3.5", "from 1 to 6"}, BadLine{"orientation 3 4", "from 1 to 6"},
                      BadLine{"orientation left", "from 1 to 6"},
                      BadLine{"await", "await needs the text to wait for"},
                      BadLine{"tap @", "tap @NAME needs one class or picture name after @"},
                      BadLine{"tap @Two Words", "tap @NAME needs one class or picture name after @"},
                      BadLine{"await @", "await @NAME needs one class or picture name"},
                      BadLine{"await #x", "await #TAG needs a whole number after #"},
                      BadLine{"await @star x", "await @NAME xN needs after the name x and a whole number"},
                      BadLine{"await @star 3", "await @NAME xN needs after the name x and a whole number"},
                      BadLine{"await @star x-1", "from 0 to 1000: x-1"}, BadLine{"await @star x3.5", "x3.5"},
                      BadLine{"await @star x1001", "from 0 to 1000: x1001"},
                      BadLine{"await @star x3 x4", "await @NAME needs one class or picture name"},
                      BadLine{"await-gone @star x3", "await-gone @NAME needs one class or picture name"},
                      BadLine{"await-gone #", "await-gone #TAG needs a whole number after #"},
                      BadLine{"await-gone  ", "await-gone needs the text to wait for"},
                      BadLine{"settle 5", "settle takes no arguments"},
                      BadLine{"timeout", "timeout needs one number of seconds above 0, up to 3600: it is missing"},
                      BadLine{"timeout 0", "above 0, up to 3600: 0 is not above 0"}, BadLine{"timeout 3601", "up to 3600"},
                      BadLine{"timeout soon", ": \"soon\" is not a number"},
                      BadLine{"tree a/b", "tree takes nothing or one plain name"},
                      BadLine{"tree two words", "tree takes nothing or one plain name"},
                      BadLine{"network", "network needs none, wifi or mobile"},
                      BadLine{"network WiFi", "not \"WiFi\""}, BadLine{"network wifi mobile", "none, wifi or mobile"},
                      BadLine{"server", "server needs what to set: server page-delay SECONDS"},
                      BadLine{"server list-delay 61", "server list-delay needs one number of seconds from 0 to 60"},
                      BadLine{"server delay 1", "not \"delay 1\""},
                      BadLine{"server page-delay", "page-delay needs one number of seconds from 0 to 60"},
                      BadLine{"server page-delay 61", "from 0 to 60 (0 for at once): 61 is more than 60"},
                      BadLine{"server page-delay -1", "from 0 to 60 (0 for at once): -1 is less than 0"}, BadLine{"server page-delay nan", "from 0 to 60"},
                      BadLine{"server page-delay inf", "from 0 to 60"}, BadLine{"server page-delay 2s", "from 0 to 60 (0 for at once): \"2s\" is not a number"},
                      BadLine{"server page-delay 1 2", "from 0 to 60 (0 for at once): there are 2 words"},
                      BadLine{"server refuse", "server refuse needs one API action's name, one path starting with / or off"},
                      BadLine{"server refuse /", "one path starting with /"},
                      BadLine{"server refuse a b", "one path starting with /"},
                      BadLine{"server refuse ../x", "one path starting with /"},
                      BadLine{"shot", "shot needs one plain name"}, BadLine{"shot ../up", "shot needs one plain name"},
                      BadLine{"shot a/b", "shot needs one plain name"}, BadLine{"shot .hidden", "shot needs one plain name"},
                      BadLine{"shot two words", "shot needs one plain name"}, BadLine{"back now", "back takes no arguments"},
                      BadLine{"quit 1", "quit takes no arguments"},
                      BadLine{"help tap", "help takes no arguments"}));

TEST(ScriptCommandHelp, ListsEveryCommandWithItsArguments) {
    const std::string help = ScriptCommand::helpText();
    for (const char* syntax : {"tap TEXT", "tap #TAG", "tap @NAME", "tap X Y", "item left|right", "swipe X1 Y1 X2 Y2", "drag X1 Y1 X2 Y2", "type TEXT", "key return", "wait SECONDS",
                               "back", "background", "foreground", "link URL", "orientation N", "network none|wifi|mobile", "server page-delay SECONDS", "server list-delay SECONDS", "shot NAME", "tree [NAME]", "relaunch", "help",
                               "quit", "exit", "await TEXT", "await-gone TEXT", "await-selected TEXT", "settle", "timeout SECONDS"}) {
        // The two spaces before and the space or line end after make the match whole: without them
        // "back" would be found inside "background", and "wait SECONDS" could match in the middle
        // of another entry. The line-end form covers a syntax too long to share its line with a
        // description.
        const bool listed = help.find("  " + std::string(syntax) + " ") != std::string::npos ||
                            help.find("  " + std::string(syntax) + "\n") != std::string::npos;
        EXPECT_TRUE(listed) << syntax << " missing from\n" << help;
    }
    // Every command the help names is one the reader knows.
    std::string error;
    // Just names that parse with nothing after them; a bare "tap" or "wait" would be refused for
    // its missing argument.
    for (const char* name : {"back", "background", "foreground", "tree", "relaunch", "help", "quit", "exit", "settle"})
        EXPECT_TRUE(ScriptCommand::parse(name, error)) << name;
}

// The help reads as a table: each description starts in one column, on the syntax's line or, for a
// syntax too long for it, on the lines below; no line is wider than the console.
TEST(ScriptCommandHelp, DescriptionsStartInOneColumn) {
    std::istringstream help(ScriptCommand::helpText());
    std::string line;
    std::getline(help, line);  // the heading
    // 0 means not known yet. No description can start there, since the syntax or the indent comes
    // first.
    std::size_t column = 0;
    int lines = 0;
    // The count goes up in the loop header, so lines skipped by the continue below are counted
    // too.
    for (; std::getline(help, line); ++lines) {
        // Stops the test before line[2] is read below; it also means the help may hold no blank
        // line after its heading.
        ASSERT_GE(line.size(), 3u) << line;
        // Counts bytes, which equal columns as long as the help is plain ASCII.
        EXPECT_LE(line.size(), 100u) << line;
        // A syntax stands alone when it is indented by two spaces and no double space follows. "
        // server page-delay SECONDS" has single spaces inside, so it is alone. A description on
        // the same line therefore needs at least two spaces before it to be seen as one.
        const bool syntaxAlone = line.rfind("  ", 0) == 0 && line[2] != ' ' && line.find("  ", 2) == std::string::npos;
        // Must come before the search below, which relies on finding a double space after the
        // syntax.
        if (syntaxAlone) continue;  // a long syntax, its description below
        std::size_t start = line.find_first_not_of(' ');
        // For a line such as "  back      text", the gap is found at index 6 and the first
        // character past it at 12, which is the column. A line with a space at index 2 continues a
        // description, so its first character is already the start.
        if (line[2] != ' ') start = line.find_first_not_of(' ', line.find("  ", 2));  // after the syntax
        // The first description sets the column that the later ones are held to, so the width
        // itself can change without touching this test.
        if (column == 0) column = start;
        EXPECT_EQ(start, column) << "misaligned: " << line;
    }
    // Keeps the loop from passing on an empty or cut-off help, where it would have nothing to
    // compare.
    EXPECT_GT(lines, 20);
    // These two must be followed at once by a line end, which proves that the layout with the
    // description below is really in use and was met by the loop above.
    for (const char* syntax : {"network none|wifi|mobile", "server page-delay SECONDS"})
        EXPECT_NE(ScriptCommand::helpText().find("  " + std::string(syntax) + "\n"), std::string::npos) << syntax;
}

}  // namespace
