#pragma once
// The search screen against the stand-in server: the screen pushed on the detail page's navigation
// stack, the window toast's window, hot words scripted unless a test says otherwise, and helpers
// to type, press return, read the sections' word buttons, the suggestions and the window toast.
#include <memory>
#include <string>
#include <vector>

#include "core/store/DB.h"
#include "core/store/DBOperator_search_history.h"
#include "discovery/search/FindNoResultVC.h"
#include "discovery/search/SearchWordFlow.h"
#include "discovery/search/VSearchVC.h"
#include "platform/sdk/AnalyticsSDK.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "tests/discovery/ComicListFixture.h"

namespace searchtest {

using comiclisttest::Value;
using cataloguetest::kOneStationComic;
using cataloguetest::kThreeStationComic;

constexpr const char* kHotPath = "/comic/hotsearch";
constexpr const char* kSuggestPath = "/comic/searchindex";
constexpr const char* kSearchPath = "/comic/searchbookauthor";
constexpr const char* kRecommendPath = "/comic/gltj_v2";

class SearchFixture : public comiclisttest::ComicListFixture {
protected:
    struct Delegate : platform::ui::ApplicationDelegate {
        std::shared_ptr<platform::ui::Window> main;
        std::shared_ptr<platform::ui::Window> window() const override { return main; }
    };

    void SetUp() override {
        ComicListFixture::SetUp();
        registerSearchScreen();
        platform::AnalyticsSDK::resetForTesting();
        delegate = std::make_shared<Delegate>();
        delegate->main = window;
        platform::ui::Application::shared().setDelegate(delegate);
    }
    void TearDown() override {
        platform::ui::Application::shared().setDelegate(nullptr);
        delegate.reset();
        ComicListFixture::TearDown();
    }

    static Value hotWords(const std::vector<std::string>& words) {
        Value list = Value::array();
        for (const auto& w : words) list.push_back({{"keyword", w}});
        return {{"hotWordsList", list}};
    }
    static Value suggestions(const std::vector<std::string>& names) {
        Value items = Value::array();
        for (const auto& n : names) items.push_back({{"name", n}});
        return {{"data", {{"items", items}}}};
    }

    // The search screen pushed, shown and its hot words answered (scripted ones unless `realHotWords`).
    std::shared_ptr<VSearchVC> openSearch(bool realHotWords = false) {
        if (!realHotWords) scriptInfo(kHotPath, hotWords({"星辰", "樱花"}));
        const int before = requests(kHotPath);
        auto screen = std::dynamic_pointer_cast<VSearchVC>(ScreenRegistry::makeScreen(ScreenKind::Search, Value::object()));
        EXPECT_TRUE(screen);
        nav->pushViewController(screen, false);
        advance(0.5);
        window->layoutIfNeeded();
        awaitReplies(kHotPath, before + 1);
        return screen;
    }

    // Types the text into the search field at once (one change).
    void typeText(const std::shared_ptr<VSearchVC>& screen, const std::string& text) {
        // A tap on the field when the keyboard went away.
        if (!screen->searchTextField->isEditing()) screen->searchTextField->becomeFirstResponder();
        screen->searchTextField->setText("");
        screen->searchTextField->insertText(text);
    }
    // Presses return on the field and waits until the search was answered and a screen pushed.
    void search(const std::shared_ptr<VSearchVC>& screen, const std::string& text) {
        const int before = requests(kSearchPath);
        typeText(screen, text);
        screen->searchTextField->pressReturn();
        awaitReplies(kSearchPath, before + 1);
        advance(0.5);
    }

    // The titles of the word buttons in a container, in order, with their frames.
    static std::vector<std::string> wordsOn(const std::weak_ptr<platform::ui::View>& container) {
        std::vector<std::string> words;
        if (auto view = container.lock())
            for (const auto& sub : view->subviews())
                if (auto b = std::dynamic_pointer_cast<platform::ui::Button>(sub))
                    words.push_back(b->titleForState(platform::ui::ControlStates::Normal).value_or(""));
        return words;
    }
    static std::vector<std::string> suggestionNames(const std::shared_ptr<VSearchVC>& screen) {
        std::vector<std::string> names;
        for (const auto& row : screen->searchResultArr) names.push_back(row.value("name", std::string()));
        return names;
    }
    static std::vector<std::string> historyWords() {
        std::vector<std::string> words;
        for (const auto& row : DBOperator_search_history::getSearchHistoryList(1000))
            words.push_back(row.value("keyword", std::string()));
        return words;
    }

    // The text of the window toast on show, without its padding, or empty.
    std::string toastText() const {
        for (const auto& sub : window->subviews()) {
            if (auto label = std::dynamic_pointer_cast<platform::ui::Label>(sub)) {
                std::string text = label->text();
                const auto first = text.find_first_not_of(' ');
                const auto last = text.find_last_not_of(' ');
                return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
            }
        }
        return {};
    }
    static std::string hudText(const std::shared_ptr<platform::ui::ViewController>& screen) {
        auto hud = ProgressHUD::HUDForView(*screen->view());
        return hud ? hud->detailsLabelText() : std::string();
    }

    std::shared_ptr<Delegate> delegate;
};

}  // namespace searchtest
