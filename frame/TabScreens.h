#pragma once
// The four tab screens (shelf, book city, find, mine) come from the parts that own them: each
// registers a factory for its tab index here. A tab without a factory gets a TabPlaceholderVC.
// Every tab screen installs its own items in the tab bar's shared navigation bar when asked.
#include <functional>
#include <memory>
#include <string>

#include "frame/BaseVC.h"

// What the tab bar asks of each tab screen on every selection.
class TabScreen {
public:
    virtual ~TabScreen() = default;
    virtual void refreshNavigationV() = 0;
};

class TabScreens {
public:
    static constexpr int kShelf = 0;     // VBookShelfVC
    static constexpr int kBooksCity = 1; // VBooksCityVC
    static constexpr int kFind = 2;      // VFindVC
    static constexpr int kMine = 3;      // V3MineVC

    using Factory = std::function<std::shared_ptr<platform::ui::ViewController>()>;
    TabScreens() = delete;
    static void registerScreen(int index, Factory factory);
    // The registered screen of the tab, or a placeholder named after it.
    static std::shared_ptr<platform::ui::ViewController> makeScreen(int index);
    // The class name of the screen each tab stands for.
    static const char* className(int index);
    // Asks the screen to install its navigation items; screens that are no TabScreen are skipped.
    static void refreshNavigation(const std::shared_ptr<platform::ui::ViewController>& screen);
    static void resetForTesting();
};

// The stand-in of a tab screen whose part is not built yet: it names the screen it stands for and
// puts that name into the shared navigation bar.
class TabPlaceholderVC : public BaseVC, public TabScreen {
public:
    TabPlaceholderVC(int index, std::string screenName);
    int index() const { return index_; }
    const std::string& screenName() const { return screenName_; }
    int refreshCount() const { return refreshCount_; }
    void viewDidLoad() override;
    void refreshNavigationV() override;

private:
    int index_;
    std::string screenName_;
    int refreshCount_ = 0;
};
