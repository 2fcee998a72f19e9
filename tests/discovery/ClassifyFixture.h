#pragma once
// The filter sheet and the classification results against the stand-in server: a recorder of the
// sheet's messages to its owner, the saved choice in Classify.plist, and the subject list scripted
// or served as the stand-in has it.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "discovery/classify/ClassifyPlist.h"
#include "discovery/classify/ClassifySiftView.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/PropertyList.h"
#include "platform/ui/Button.h"
#include "tests/discovery/ComicListFixture.h"

namespace classifytest {

using cataloguetest::Value;

constexpr const char* kSubjectsPath = "/comic/sorttypelist";
constexpr const char* kQueryPath = "/comic_v2/comicsfilterlist_v2";

// The sheet's messages, in order, as text: "start", "finish <subid> <name or -> YES|NO",
// "selected <parameters>", "showing YES|NO".
class SheetRecorder : public ClassifySiftViewDelegate {
public:
    void classifyViewDidStartLoadData(ClassifySiftView&, bool) override { messages.push_back("start"); }
    void classifyView(ClassifySiftView&, const std::string& subid, const std::optional<std::string>& name,
                      bool success) override {
        messages.push_back("finish " + subid + " " + name.value_or("-") + (success ? " YES" : " NO"));
    }
    void classifyView(ClassifySiftView&, const Value& params, const std::vector<std::string>& names,
                      const std::optional<std::string>& subject) override {
        messages.push_back("selected " + params.dump());
        lastNames = names;
        lastSubject = subject;
    }
    void classifyViewIsShowing(ClassifySiftView&, bool showing) override {
        messages.push_back(std::string("showing ") + (showing ? "YES" : "NO"));
    }
    std::vector<std::string> messages;
    std::vector<std::string> lastNames;
    std::optional<std::string> lastSubject;
};

class ClassifyFixture : public comiclisttest::ComicListFixture {
protected:
    static std::filesystem::path plistPath() { return platform::HomeFolder::documents() / "Classify.plist"; }
    static Value fileContents() { return platform::PropertyList::readFile(plistPath()).value_or(Value()); }
    static void saveChoice(const Value& selected) {
        Value contents = ClassifyPlist::resourceContents();
        contents["selectedIndex"] = selected;
        ASSERT_TRUE(platform::PropertyList::writeFile(plistPath(), contents));
    }
    // A subject list reply of (id, name) pairs.
    static Value subjects(const std::vector<std::pair<long long, std::string>>& list) {
        Value out = Value::array();
        for (const auto& [id, name] : list) out.push_back({{"subject_id", id}, {"subject_name", name}});
        return {{"subjectList", out}};
    }
    // The chips' titles in order.
    static std::vector<std::string> chipTitles(const ClassifySiftView& sheet) {
        std::vector<std::string> titles;
        for (const auto& chip : sheet.thirdButtons()) titles.push_back(chip->currentTitle());
        return titles;
    }
    // The chips' tops in order.
    static std::vector<double> chipTops(const ClassifySiftView& sheet) {
        std::vector<double> tops;
        for (const auto& chip : sheet.thirdButtons()) tops.push_back(chip->frame().origin.y);
        return tops;
    }
    // The value buttons' titles of the row shown.
    static std::vector<std::string> valueTitles(const ClassifySiftView& sheet) {
        std::vector<std::string> titles;
        for (const auto& v : sheet.row2ScrollView()->subviews())
            if (auto b = std::dynamic_pointer_cast<platform::ui::Button>(v); b && b->tag() >= ClassifySiftView::kValueTag)
                titles.push_back(b->currentTitle());
        return titles;
    }
};

}  // namespace classifytest
