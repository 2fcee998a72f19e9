// The filter sheet: restoring and presetting the choice, the chips and the panel's resting place,
// the parameters and the messages to its owner, the selection file before and after, and subject
// lists and files that are not what they should be.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>

#include "platform/foundation/Bundle.h"

#include "platform/device/Screen.h"
#include "platform/foundation/Log.h"
#include "tests/discovery/ClassifyFixture.h"

namespace classifytest {
namespace {

const std::vector<std::string> kStandInSubjects = {"热血", "搞笑", "恋爱", "校园", "奇幻🔮", "冒险", "悬疑", "日常"};

class ClassifySiftViewTest : public ClassifyFixture {
protected:
    // A sheet of the screen's width with its owner; its subject list answered.
    std::shared_ptr<ClassifySiftView> openSheet(const std::optional<std::string>& presetName = std::nullopt,
                                                long long presetId = 0) {
        // A test may open several sheets, so the wait is for one request more than before.
        const int before = requests(kSubjectsPath);
        const auto screen = platform::Screen::bounds();
        auto sheet = ClassifySiftView::create({0, 0, screen.width, screen.height - 44}, recorder);
        if (presetName) sheet->setSubjectItemName(presetName);
        // The presets go in before the reply is waited for, because the choice is settled when the
        // subject list is handled. Id 0 means no preset.
        if (presetId) sheet->setSubjectId(presetId);
        EXPECT_TRUE(waitForRequests(kSubjectsPath, before + 1));
        settleReplies();
        advance(0.5);
        return sheet;
    }
    double width() const { return platform::Screen::bounds().width; }

    std::shared_ptr<SheetRecorder> recorder = std::make_shared<SheetRecorder>();
};

// One opening of the sheet: what is stored, preset and served beforehand, then what the screen,
// the owner and the file must hold afterwards.
struct SheetCase {
    const char* what;
    // Keys are the row's number as text, values the index within that row: {"1": 0, "2": 2} is the
    // first entry of 国家 and the third of 进度, which gives area "5" and progresstype "2".
    Value saved;  // the saved choice; null: no file at all
    std::optional<std::string> presetName;
    long long presetId;
    Value scripted;  // the subject list's info; null: the stand-in's own, "fail": a failed request
    std::vector<std::string> chips;
    // 140 is the panel with two columns, 210 with the third column of chips. A sheet that stays
    // closed because of a preset rests at 140 even when it has a chip.
    double panelFromRight;  // width − panel x
    bool hidden;
    std::vector<std::string> messages;
    Value savedAfter;
    Value subjectsAfter;
};

// Without a preset the sheet shows itself and restores the saved choice; with one it stays closed
// and the preset replaces the whole saved choice, so {"1": 3} becomes {"0": 2} for subject id 3.
// The finish message comes last, with the list's own name for a known id and the name handed in
// for an unknown one.
TEST_F(ClassifySiftViewTest, OpeningRestoresOrPresetsTheChoice) {
    const Value standIn = Value(kStandInSubjects);
    // In the last two cases there is no "selected" message, which keeps the owner from querying.
    // They differ in the finish message: a failed request reports NO, an answered one of the wrong
    // form YES. In both, 题材 keeps the shipped copy's single entry 全部.
    const std::vector<SheetCase> cases = {
        {"nothing saved: opens by itself with two columns", Value(), std::nullopt, 0, Value(), {}, 140, false,
         {"start", "showing YES", "selected {}", "finish 0 - YES"}, Value::object(), standIn},
        {"saved 国家 0 and 进度 2: two chips, three columns", {{"1", 0}, {"2", 2}}, std::nullopt, 0, Value(), {"全部", "完结"}, 210,
         false, {"start", "showing YES", R"(selected {"area":"5","progresstype":"2"})", "finish 0 - YES"},
         {{"1", 0}, {"2", 2}}, standIn},
        {"preset id in the list: that subject, whatever the name", {{"1", 3}}, "广告标题", 3, Value(), {"恋爱"}, 140, true,
         {"start", R"(selected {"subject":"3"})", "showing NO", "finish 3 恋爱 YES"}, {{"0", 2}}, standIn},
        {"preset unknown: no subject, the saved choice wiped", {{"1", 3}}, "不存在", 0, Value(), {}, 140, true,
         {"start", "selected {}", "showing NO", "finish 0 不存在 YES"}, Value::object(), standIn},
        {"empty subject list empties the 题材 list", Value(), std::nullopt, 0, {{"subjectList", Value::array()}}, {}, 140, false,
         {"start", "showing YES", "selected {}", "finish 0 - YES"}, Value::object(), Value::array()},
        {"a failed load builds nothing and leaves the file", {{"1", 1}}, std::nullopt, 0, "fail", {}, 140, true,
         {"start", "finish 0 - NO"}, {{"1", 1}}, Value::array({"全部"})},
        {"a reply that is no dictionary builds nothing", {{"1", 1}}, std::nullopt, 0, Value::array({1}), {}, 140, true,
         {"start", "finish 0 - YES"}, {{"1", 1}}, Value::array({"全部"})},
    };
    for (const SheetCase& c : cases) {
        SCOPED_TRACE(c.what);
        server.script().clear();
        // Removed even when a choice is saved next, so that a case without one truly starts with
        // no file.
        std::filesystem::remove(plistPath());
        if (!c.saved.is_null()) saveChoice(c.saved);
        if (c.scripted == "fail") {
            scriptFailure(kSubjectsPath);
        } else if (!c.scripted.is_null()) {
            scriptInfo(kSubjectsPath, c.scripted);
        }
        // Must come before openSheet, which hands the recorder to the new sheet.
        recorder = std::make_shared<SheetRecorder>();
        auto sheet = openSheet(c.presetName, c.presetId);

        EXPECT_EQ(chipTitles(*sheet), c.chips);
        // Measured from the right edge, so the expected numbers hold for any screen width.
        EXPECT_EQ(width() - sheet->contentView()->frame().origin.x, c.panelFromRight);
        EXPECT_EQ(sheet->isHidden(), c.hidden);
        EXPECT_EQ(recorder->messages, c.messages);
        const Value file = fileContents();
        EXPECT_EQ(file["selectedIndex"], c.savedAfter);
        EXPECT_EQ(file["row2"]["题材"], c.subjectsAfter);
        // Storing the served subjects may change only the 题材 row; the other rows stay as shipped.
        EXPECT_EQ(file["row2"]["国家"], ClassifyPlist::resourceContents()["row2"]["国家"]);
    }
}

// The steps run on one sheet and each builds on the choice left by the one before, so they cannot
// be reordered or dropped singly.
TEST_F(ClassifySiftViewTest, TapsChooseRetitleAndRemoveChips) {
    auto sheet = openSheet();
    EXPECT_EQ(valueTitles(*sheet), kStandInSubjects) << "题材 is shown first";
    struct Step {
        const char* what;
        std::function<void()> tap;
        std::vector<std::string> chips;
        // Chips are 44 apart starting at 7, so three of them stand at 7, 51 and 95.
        std::vector<double> tops;
        double panelFromRight;
        std::string lastMessage;
        Value saved;
    };
    // Chips follow the order of the rows, not of the taps: a subject chosen second goes above the
    // country. A second-row tap applies to the first-row entry chosen last, and one row holds one
    // value, so a new tap retitles its chip. deleteItemFormThirdRow takes the row's number, not
    // the chip's place, which is why the last chip is removed with 4.
    const std::vector<Step> steps = {
        {"国家 index 3 is area 2", [&] { sheet->selectedFirstRow(1); sheet->selectedSecondRow(3); }, {"港台"}, {7}, 210,
         R"(selected {"area":"2"})", {{"1", 3}}},
        {"国家 index 1 retitles the chip: area 0", [&] { sheet->selectedSecondRow(1); }, {"日本"}, {7}, 210,
         R"(selected {"area":"0"})", {{"1", 1}}},
        {"a subject goes above it", [&] { sheet->selectedFirstRow(0); sheet->selectedSecondRow(4); }, {"奇幻🔮", "日本"},
         {7, 51}, 210, R"(selected {"area":"0","subject":"5"})", {{"0", 4}, {"1", 1}}},
        {"更新时间 index 2", [&] { sheet->selectedFirstRow(4); sheet->selectedSecondRow(2); }, {"奇幻🔮", "日本", "一周内"},
         {7, 51, 95}, 210, R"(selected {"area":"0","subject":"5","update":"2"})", {{"0", 4}, {"1", 1}, {"4", 2}}},
        {"removing the middle chip closes up", [&] { sheet->deleteItemFormThirdRow(1); }, {"奇幻🔮", "一周内"}, {7, 51}, 210,
         R"(selected {"subject":"5","update":"2"})", {{"0", 4}, {"4", 2}}},
        {"removing a row that holds nothing does nothing", [&] { sheet->deleteItemFormThirdRow(2); }, {"奇幻🔮", "一周内"},
         {7, 51}, 210, R"(selected {"subject":"5","update":"2"})", {{"0", 4}, {"4", 2}}},
        {"removing the rest: two columns, no parameters",
         [&] { sheet->deleteItemFormThirdRow(0); sheet->deleteItemFormThirdRow(4); }, {}, {}, 140, "selected {}",
         Value::object()},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.tap();
        // Lets the chips and the panel reach their resting places before their frames are read.
        advance(0.5);
        EXPECT_EQ(chipTitles(*sheet), s.chips);
        EXPECT_EQ(chipTops(*sheet), s.tops);
        EXPECT_EQ(width() - sheet->contentView()->frame().origin.x, s.panelFromRight);
        EXPECT_EQ(recorder->messages.back(), s.lastMessage);
        EXPECT_EQ(fileContents()["selectedIndex"], s.saved);
    }
}

// The inner block gives up the test's hold on the first sheet, so the second has to find the
// choice in the file.
TEST_F(ClassifySiftViewTest, TheChoiceSurvivesARestartAndABackgroundTapCloses) {
    {
        auto sheet = openSheet();
        sheet->selectedFirstRow(2);
        sheet->selectedSecondRow(1);
        sheet->selectedFirstRow(3);
        sheet->selectedSecondRow(3);
    }
    recorder = std::make_shared<SheetRecorder>();
    auto again = openSheet();
    EXPECT_EQ(chipTitles(*again), (std::vector<std::string>{"连载", "长篇"}));
    // The third message, after "start" and "showing YES". Index 1 of row 2 and index 3 of row 3
    // become progresstype "1" and sizetype "3".
    EXPECT_EQ(recorder->messages.at(2), R"(selected {"progresstype":"1","sizetype":"3"})");
    EXPECT_FALSE(again->isHidden());

    again->hideButtonPressed();
    // The owner is told at once, whereas the view is hidden only after the panel has slid out past
    // the right edge.
    EXPECT_EQ(recorder->messages.back(), "showing NO");
    advance(0.5);
    EXPECT_TRUE(again->isHidden());
    EXPECT_EQ(again->contentView()->frame().origin.x, width());
    again->show();
    EXPECT_FALSE(again->isHidden());
    // Checked without letting time pass: the panel's frame is already at its place for three
    // columns when show returns.
    EXPECT_EQ(width() - again->contentView()->frame().origin.x, 210);
}

// Elements that are no dictionaries, or have no name or a null one, are skipped. A numeric name
// becomes text, an id given as text becomes a number, and a missing id counts as 0.
TEST_F(ClassifySiftViewTest, OddSubjectElementsAreReadAsTheirKindAllows) {
    scriptInfo(kSubjectsPath, {{"subjectList",
                                {"文本", 7, Value::array(), {{"subject_name", 12}, {"subject_id", "7"}}, {{"subject_name", "无号"}},
                                 {{"subject_name", "重复"}, {"subject_id", 4}}, {{"subject_name", "重复"}, {"subject_id", 6}},
                                 {{"subject_id", 9}}, {{"subject_name", nullptr}, {"subject_id", 2}}}}});
    auto sheet = openSheet(std::nullopt, 6);
    EXPECT_EQ(fileContents()["row2"]["题材"], Value::array({"12", "无号", "重复", "重复"}));
    // The map is keyed by name, so of two equal names the later id wins: 重复 stands for 6, although
    // the list shows it twice.
    EXPECT_EQ(sheet->subjectesDic(), (Value{{"12", 7}, {"无号", 0}, {"重复", 6}}));
    // The preset id names the second "重复"; the name's first place in the list is chosen.
    EXPECT_EQ(chipTitles(*sheet), std::vector<std::string>{"重复"});
    EXPECT_EQ(recorder->messages.at(1), R"(selected {"subject":"6"})");
    // Index 2 is the first 重复, whose own id is 4, yet the parameter is "6" because ids are looked
    // up by name.
    EXPECT_EQ(fileContents()["selectedIndex"], (Value{{"0", 2}}));
}

TEST_F(ClassifySiftViewTest, SavedChoicesOutOfRangeOrOfWrongTypesRestoreNothingWrong) {
    // Only the last entry is valid. The others have an index below or beyond the row, a row that
    // does not exist, a key that is no number, or a value that is a text or a fraction. Each is
    // passed over by itself, so one bad entry does not cost the good one.
    saveChoice({{"1", -1}, {"2", 1000000000}, {"9", 0}, {"x", 1}, {"3", "2"}, {"0", 1.5}, {"-1", 0}, {"4", 1}});
    auto sheet = openSheet();
    EXPECT_EQ(chipTitles(*sheet), std::vector<std::string>{"三天内"});
    EXPECT_EQ(recorder->messages.at(2), R"(selected {"update":"1"})");
}

// Damage to the rows costs the whole file, including a well-formed selectedIndex beside them,
// hence no chips in those cases. A wrong selectedIndex alone costs only the choice, and the file
// stays.
TEST_F(ClassifySiftViewTest, AnUnreadableFileIsReplacedByTheShippedCopy) {
    // Index 4999 is the last valid one, so the case also shows that a long row is not cut short.
    Value hugeRow = Value::array();
    for (int i = 0; i < 5000; ++i) hugeRow.push_back("值" + std::to_string(i));
    struct FileCase {
        const char* what;
        std::string bytes;  // written as they are when not empty
        Value contents;     // else written as a property list
        bool replaced;
        std::vector<std::string> chips;
    };
    const std::vector<FileCase> cases = {
        {"not a property list", "garbage\x01\x02", Value(), true, {}},
        {"a folder in its place", "", Value(), true, {}},
        {"row2 is a list", "", {{"row2", Value::array({1})}, {"selectedIndex", {{"1", 1}}}}, true, {}},
        {"a row is a text", "", {{"row2", {{"国家", "日本"}}}, {"selectedIndex", {{"1", 1}}}}, true, {}},
        {"selectedIndex is a list: ignored", "",
         {{"row2", ClassifyPlist::resourceContents()["row2"]}, {"selectedIndex", Value::array({1, 2})}}, false, {}},
        {"a huge row is read as it is", "", {{"row2", {{"国家", hugeRow}}}, {"selectedIndex", {{"1", 4999}}}}, false, {"值4999"}},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.what);
        platform::Log::clearCaptured();
        recorder = std::make_shared<SheetRecorder>();
        // Clears the copies set aside by earlier cases, so that one found afterwards must come
        // from this case. A rfind that starts and matches at 0 tests for the prefix.
        for (const auto& entry : std::filesystem::directory_iterator(plistPath().parent_path()))
            if (entry.path().filename().string().rfind("Classify.plist.damaged-", 0) == 0) std::filesystem::remove_all(entry.path());
        // An earlier case can have left a folder here, which remove_all takes away with its
        // contents.
        std::filesystem::remove_all(plistPath());
        if (c.contents.is_null() && c.bytes.empty()) {
            // The folder is given an entry because a plain remove can delete an empty folder but
            // not this one.
            std::filesystem::create_directories(plistPath() / "inside");
        } else if (!c.bytes.empty()) {
            // The temporary stream is closed at the end of the statement, so the bytes are on disk
            // before the sheet opens.
            std::ofstream(plistPath(), std::ios::binary | std::ios::trunc) << c.bytes;
        } else {
            ASSERT_TRUE(platform::PropertyList::writeFile(plistPath(), c.contents));
        }
        auto sheet = openSheet();
        EXPECT_EQ(chipTitles(*sheet), c.chips);
        const auto logged = platform::Log::captured();
        // A log line naming the file is the sign of a replacement; the comparison below also
        // demands silence when the file was usable.
        const bool replacedLine = std::any_of(logged.begin(), logged.end(),
                                              [](const std::string& l) { return l.find("Classify.plist") != std::string::npos; });
        EXPECT_EQ(replacedLine, c.replaced);
        if (c.replaced) {
            // 国家 is compared and not 题材, since the subject list served afterwards rewrites the
            // latter.
            EXPECT_EQ(fileContents()["row2"]["国家"], ClassifyPlist::resourceContents()["row2"]["国家"]);
            // What was there is kept aside, not deleted.
            bool keptAside = false;
            for (const auto& entry : std::filesystem::directory_iterator(plistPath().parent_path()))
                keptAside |= entry.path().filename().string().rfind("Classify.plist.damaged-", 0) == 0;
            EXPECT_TRUE(keptAside);
        }
        const auto perms = std::filesystem::status(plistPath()).permissions();
        // Holds for kept and replaced files alike: group and others have no rights at all, while
        // the owner's bits are not looked at.
        EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all), std::filesystem::perms::none);
    }
}

// Compared byte by byte, so spacing and key order count too. A change to resourceContents needs
// the shipped file written anew with the same writer.
TEST_F(ClassifySiftViewTest, TheShippedCopyHoldsTheRowsAsThePropertyListWriterWritesThem) {
    auto path = platform::Bundle::pathForResource("Classify", "plist");
    ASSERT_TRUE(path);
    std::ifstream in(*path, std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being read as a function
    // declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, platform::PropertyList::toXML(ClassifyPlist::resourceContents()));
}

}  // namespace
}  // namespace classifytest
