#pragma once
// The download screens on a key window of 320 × 568 points, over the download manager and the
// stand-in server of the manager's fixture: stored chapter rows, the per-comic screen opened on a
// navigation controller, and ways to read what its chapter list shows.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/store/DB.h"
#include "core/store/DBOperator_part_download_table.h"
#include "core/util/M2NoDataView.h"
#include "frame/PlaceholderScreen.h"
#include "frame/ScreenRegistry.h"
#include "library/download/DEradazSerialQueue.h"
#include "library/screens/VDownloadDetailCell.h"
#include "library/screens/VDownloadDetailViewController.h"
#include "library/screens/VDownloadTableViewController.h"
#include "platform/device/Screen.h"
#include "platform/device/StatusBar.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/runtime/MainLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "tests/library/ManagerFixture.h"
#include "tests/library/screens/KeyWindowDelegate.h"
#include "tests/library/screens/ShownText.h"
#include "tests/support/Replies.h"

namespace screenstest {

namespace ui = platform::ui;

class ScreensFixture : public downloadtest::ManagerFixture {
protected:
    void SetUp() override {
        ManagerFixture::SetUp();
        ui::Application::shared().resetForTesting();
        ui::AlertView::resetForTesting();
        ScreenRegistry::resetForTesting();
        platform::StatusBar::setNetworkType(5);
        platform::Screen::setBounds(320, 568);
        platform::ImageCodec::installNamedLoader();
        window = std::make_shared<ui::Window>(ui::Rect{0, 0, 320, 568});
        window->makeKeyAndVisible();
        root = std::make_shared<ui::ViewController>();
        nav = ui::NavigationController::withRoot(root);
        window->setRootViewController(nav);
        KeyWindowDelegate::install(window);
    }
    void TearDown() override {
        screen.reset();
        nav.reset();
        root.reset();
        window.reset();
        EXPECT_TRUE(testsupport::settleReplies(0.05)) << "a request never ended";
        ui::AlertView::resetForTesting();
        ui::Application::shared().resetForTesting();
        ScreenRegistry::resetForTesting();
        platform::Image::setNamedLoader({});
        platform::Screen::reset();
        ManagerFixture::TearDown();
    }

    static void advance(double seconds) { platform::MainLoop::instance().advance(seconds); }

    // Stores a chapter row as the manager would have left it.
    static void storeChapter(long long book, long long part, long long number, int status, long long finish,
                             long long total) {
        DPartModel model = chapter(book, part);
        model.partNumber = number;
        model.totalSize = "1.50";
        ASSERT_TRUE(DBOperator_part_download_table::tryUpdatePartUrlDownloadByBookID(book, model));
        ASSERT_TRUE(DB::instance().executeUpdate(
            "update part_download_table set status=?, finish_page=?, total_page=? where book_id=? and part_id=?",
            {status, finish, total, book, part}));
    }

    // Lets queued work finish: the manager's serial queue, then the main loop's ready tasks.
    static void pump() {
        for (int i = 0; i < 3; ++i) {
            DEradazSerialQueue::shared().drain();
            platform::MainLoop::instance().runPending();
        }
    }

    // Pushes the per-comic screen of a book and lets its list load.
    void openScreen(long long book, const std::string& name = "海贼王") {
        screen = std::make_shared<VDownloadDetailViewController>();
        screen->bookID = book;
        screen->bookName = name;
        nav->pushViewController(screen, false);
        window->layoutIfNeeded();
        pump();
        window->layoutIfNeeded();
    }
    std::shared_ptr<VDownloadTableViewController> list() const { return screen->detailTableController; }
    // The chapter list switched to the type and refilled from storage.
    void showType(int type) {
        list()->setDetailType(type);
        list()->refreshTableForCurrentType();
        pump();
    }

    // The cell of a row, laid out.
    std::shared_ptr<VDownloadDetailCell> cellAt(int row) const {
        window->layoutIfNeeded();
        return std::dynamic_pointer_cast<VDownloadDetailCell>(list()->tableView()->cellForRowAtIndexPath({0, row}));
    }
    // A tap in the middle of a view, through the window.
    void tapView(const std::shared_ptr<ui::View>& view) const {
        window->layoutIfNeeded();
        const ui::Rect b = view->bounds();
        window->tap(view->convertPointToView({b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2}, nullptr));
    }
    void tapRow(int row) const { tapView(cellAt(row)); }
    void tapOperationButton(int row) const { tapView(cellAt(row)->btnOper); }
    // The operation bar's button with the title.
    std::shared_ptr<ui::Button> barButton(const std::string& title) const {
        for (const auto& view : screen->operationView->subviews())
            if (auto button = std::dynamic_pointer_cast<ui::Button>(view); button && button->titleForState(0) == title)
                return button;
        return nullptr;
    }
    // The rows as "partID:status:finish/total".
    std::vector<std::string> rows() const {
        std::vector<std::string> out;
        for (const auto& row : list()->downloadDataArr())
            out.push_back(std::to_string(row->partID) + ":" + std::to_string(row->status) + ":" +
                          std::to_string(row->finishPage) + "/" + std::to_string(row->totalPage));
        return out;
    }
    std::vector<std::string> tabTitles() const {
        std::vector<std::string> out;
        for (const auto& label : screen->menuTabView->lbls()) out.push_back(label->text());
        return out;
    }
    // The picture name the operation button of a row shows.
    std::string buttonImage(int row) const {
        auto cell = cellAt(row);
        return cell ? cell->btnOper->imageForState(ui::ControlStates::Normal).name() : "(no cell)";
    }
    std::shared_ptr<PlaceholderScreen> topReader() const {
        auto top = std::dynamic_pointer_cast<PlaceholderScreen>(nav->topViewController());
        return top && top->kind() == ScreenKind::BookReader ? top : nullptr;
    }

    // Posts a download event from the main thread and lets the list take it.
    // `id` null: no id in the user information.
    static void postEvent(const std::string& name, const char* key, const nlohmann::json& id) {
        nlohmann::json info = nlohmann::json::object();
        if (!id.is_null() && key) info[key] = id;
        platform::NotificationCenter::defaultCenter().post(name, {}, &info);
        platform::MainLoop::instance().runPending();
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<VDownloadDetailViewController> screen;
};

// A host of the chapter list that counts what the list tells it.
class RecordingHost : public VDownloadTableViewControllerDelegate {
public:
    void onPartSuccess() override { ++partSuccesses; }
    void onDeleteWithIsFinish(bool isFinish) override { deletes += isFinish ? 1 : 0; }
    int partSuccesses = 0;
    int deletes = 0;
};

}  // namespace screenstest
