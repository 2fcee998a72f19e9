#pragma once
// The frame's four-tab screen, the root of the one navigation controller. It hides the platform's
// tab bar and draws its own 49-point strip of TabButtons inside a QVLToolView; every selection goes
// through `switchToIndex`, which restyles the shared navigation bar, asks the delegate's callback
// to let the selected screen install its items, and marks the one selected button.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/TabBarController.h"

class TabButton;
class QVLToolView;

class TabBarVC : public platform::ui::TabBarController {
public:
    using Block = std::function<void(int index)>;

    static constexpr double kBarHeight = 49;
    static constexpr const char* kCellularOffMessage = "您对Pellivar关闭了蜂窝网络，请去设置开启";

    // Asks whether mobile data is switched off for the application and answers true when it is.
    using CellularProbe = std::function<void(std::function<void(bool turnedOff)>)>;
    // Tests: the probe the book-city button asks on mobile data in place of the network's own
    // (NetHTTPServer::isTurnedOffCellularWithBlock); an empty probe restores it.
    static void setCellularProbeForTesting(CellularProbe probe);

    std::vector<std::shared_ptr<TabButton>> buttons;

    void setBlock(Block block) { block_ = std::move(block); }
    const Block& block() const { return block_; }

    // Selects the tab 0 to 3 (loads the screen first when needed).
    void switchToIndex(int index);
    void tabButtonPressed(platform::ui::Control& button);
    void updateNavigationBarWithIndex(int index);

    std::shared_ptr<QVLToolView> toolView() const { return toolView_.lock(); }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    // Tab bar controllers never turn by themselves; the selected screen says what it supports.
    bool shouldAutorotate() override { return false; }
    unsigned supportedInterfaceOrientations() override;
    bool shouldAutorotateToInterfaceOrientation(platform::ui::InterfaceOrientation o) override;

    // The titles and picture names of the four tabs.
    static std::string titleForIndex(int index);
    static std::string normalImageName(int index);
    static std::string selectedImageName(int index);
    // The developer look switch "isOstrevineTest" of the configuration list.
    static bool isDeveloperLook();

private:
    void createView();
    void initTabBarView();
    void setNavigationView();

    Block block_;
    std::weak_ptr<QVLToolView> toolView_;
};
