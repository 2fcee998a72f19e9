#pragma once
// The search screen: a search box in the navigation bar, the reader's recent searches and the
// server's hot words as word buttons, suggestions while the reader types, and the search itself.
// A search that the server reports results for opens the comic list screen with the first page;
// one without results opens the no-result page.
//
// Suggestion requests are not cancelled when the text changes; each carries a sequence number,
// and a reply older than the suggestions on show is dropped, so a slow reply for an earlier text
// never replaces the suggestions of a later one.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

namespace platform::ui {
class Button;
}  // namespace platform::ui

class LargeTouchView;

class VSearchVC : public platform::ui::ViewController,
                  public platform::ui::TableViewDataSource,
                  public platform::ui::TableViewDelegate,
                  public platform::ui::TextFieldDelegate {
public:
    static constexpr const char* kPlaceholder = "漫画名 | 作者 ^_^";
    static constexpr const char* kNetworkError = "网络错误,请稍后再试";
    static constexpr double kNetworkErrorSeconds = 1.2;
    static constexpr const char* kNoHotWords = "网络有问题哦";
    static constexpr double kNoHotWordsSeconds = 1.5;
    static constexpr const char* kEmptyText = "搜索内容不能为空哦!";
    static constexpr const char* kDeleteFailed = "删除记录失败，请重试";
    static constexpr const char* kNoHistory = "已经没有历史记录啦";
    static constexpr const char* kSuggestionCell = "listCell";
    // Every search the screen records has this key type.
    static constexpr long long kKeyType = 2;
    static constexpr double kNavigationBarBottom = 64;

    VSearchVC();
    ~VSearchVC() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    // Searches a keyword from the field, a suggestion, a history word or a hot word.
    void searchWithKeyword(const std::string& keyword);
    // Reads the history again and lays out both sections.
    void refreshHistorySection();
    void refreshHotSection();
    // Asks the server for hot words.
    void loadHotWords();
    // The clear button's action.
    void clearHistory();

    // The static parts (held by the view hierarchy).
    std::weak_ptr<platform::ui::View> maskView;
    std::weak_ptr<platform::ui::View> historySearchView;
    std::weak_ptr<platform::ui::View> historyButtonsView;
    std::weak_ptr<platform::ui::Button> clearHistoryButton;
    std::weak_ptr<platform::ui::View> hotSearchView;
    std::weak_ptr<platform::ui::View> hotButtonsView;
    std::weak_ptr<platform::ui::Button> refreshHotButton;

    // Made in code.
    std::shared_ptr<platform::ui::TableView> tableView;
    std::shared_ptr<platform::ui::View> customNavigationView;
    std::shared_ptr<LargeTouchView> navEmbbedView;
    std::shared_ptr<platform::ui::TextField> searchTextField;

    // History rows {"keyword", "key_type", "create_time"}, hot words and suggestions as the
    // replies gave them.
    std::vector<platform::Value> historySearchArr;
    platform::Value hotListArr = platform::Value::array();
    platform::Value searchResultArr = platform::Value::array();
    double heightOfHistorySearch = 0;

    // --- table ---
    int tableViewNumberOfRowsInSection(platform::ui::TableView&, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                                                platform::ui::IndexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override;
    // --- field ---
    bool textFieldShouldReturn(platform::ui::TextField&) override;

private:
    std::shared_ptr<VSearchVC> self();
    void buildSections();
    void makeSuggestionTable();
    void makeSearchBox();
    void makeBackButton();
    void colourBar();
    // Lays out one word button per word in the container; the number of line breaks.
    int layOutWords(const std::shared_ptr<platform::ui::View>& container, const std::vector<std::string>& words);
    void textChanged();
    void onHotWords(const platform::Value& info, const std::optional<std::string>& error);
    void onSuggestions(const platform::Value& info, const std::optional<std::string>& error, unsigned long long sequence);
    void onSearch(const std::string& keyword, const platform::Value& info, const std::optional<std::string>& error);
    void keyboardWillShow(const platform::Notification& note);
    void keyboardWillHide();
    void showMessage(const std::string& text, double seconds);

    std::unique_ptr<platform::NotificationCenter::Token> keyboardShowToken_, keyboardHideToken_;
    // Suggestion requests sent so far, and the number of the request whose reply is on show.
    unsigned long long suggestionsSent_ = 0;
    unsigned long long suggestionsShown_ = 0;
};

// Registers the screen for ScreenKind::Search ({}).
void registerSearchScreen();
