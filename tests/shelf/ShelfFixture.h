#pragma once
// The bookshelf against the stand-in server: the shelf screen inside a tab bar controller on the
// fixture's navigation controller (its bar buttons and segments on the tab bar's navigation item),
// comics seeded into the shelf's lists, and helpers to read its rows and answer its questions.
#include <memory>
#include <string>
#include <vector>

#include "core/store/DBOperator_bigbook_readpart.h"
#include "core/store/DBOperator_book_download_table.h"
#include "core/store/DBOperator_part_download_table.h"
#include "core/store/DBOperator_read_history.h"
#include "core/store/DPartModel.h"
#include "core/util/ValuePath.h"
#include "frame/TabScreens.h"
#include "library/shelf/BookShelfStyleCell.h"
#include "library/shelf/CollectionAndHistoryVC.h"
#include "library/shelf/HistoryCell.h"
#include "library/shelf/VBookShelfVC.h"
#include "platform/device/Device.h"
#include "platform/device/Screen.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/sdk/AnalyticsSDK.h"
#include "platform/sdk/NativeAdLoader.h"
#include "platform/ui/Button.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "tests/catalogue/DetailPageFixture.h"

namespace shelftest {

using cataloguetest::kOneStationBook;
using cataloguetest::kOneStationComic;
using cataloguetest::kThreeStationComic;
using platform::Value;
namespace ui = platform::ui;

// Comics of the sample catalogue the shelf's tests collect and read.
inline constexpr long long kComicA = 10003;
inline constexpr long long kComicB = 10004;
inline constexpr long long kComicC = 10005;

class ShelfFixture : public cataloguetest::DetailPageFixture {
protected:
    void SetUp() override {
        DetailPageFixture::SetUp();
        platform::ImageCodec::installNamedLoader();  // pictures keep the names asked for
        platform::AnalyticsSDK::resetForTesting();
        platform::NativeAdLoader::resetForTesting();
        CollectionAndHistoryVC::resetAdStateForTesting();
        VBookShelfVC::setDownloadListFactory({});
        // The circles opened, by comic id: a recording screen for the circle kind.
        ScreenRegistry::registerScreen(ScreenKind::ComicCircle, [this](const Value& params) {
            circles.push_back(params.value("bigBookId", 0LL));
            return std::make_shared<ui::ViewController>();
        });
    }

    void TearDown() override {
        shelf.reset();
        tabs.reset();
        VBookShelfVC::setDownloadListFactory({});
        TabScreens::resetForTesting();
        DetailPageFixture::TearDown();
        platform::Image::setNamedLoader({});
        platform::NativeAdLoader::resetForTesting();
        platform::AnalyticsSDK::resetForTesting();
        platform::Screen::reset();
        platform::Device::resetForTesting();
    }

    // The shelf as the first tab, shown and laid out.
    std::shared_ptr<VBookShelfVC> openShelf() {
        shelf = std::make_shared<VBookShelfVC>();
        tabs = std::make_shared<ui::TabBarController>();
        tabs->setViewControllers({shelf});
        nav->pushViewController(tabs, false);
        advance(0.5);
        shelf->refreshNavigationV();
        runPosted();
        window->layoutIfNeeded();
        return shelf;
    }

    std::shared_ptr<CollectionAndHistoryVC> lists() const { return shelf->historyOrCollectVC; }
    ui::TableView& table() const { return *lists()->myTableView; }

    // Rows of the current list, loaded.
    int rows() { return table().numberOfRowsInSection(0); }
    template <class Cell>
    std::shared_ptr<Cell> cellAt(int row) {
        return std::dynamic_pointer_cast<Cell>(table().cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0)));
    }
    // The comic ids of the items shown, in order (0 for an advertisement).
    std::vector<long long> shownIds() const {
        std::vector<long long> ids;
        for (const auto& item : lists()->dataInfoArray) ids.push_back(item->isAdvertisement() ? 0 : item->bigBookId);
        return ids;
    }
    std::vector<long long> shownAdIds() const {
        std::vector<long long> ids;
        for (const auto& item : lists()->dataInfoArray)
            if (item->isAdvertisement()) ids.push_back(item->adId);
        return ids;
    }

    // Segment buttons and bar buttons.
    void tapSegment(const std::shared_ptr<ui::Button>& button) {
        button->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
        settle();
    }
    void tapRight() { shelf->rightBtn->sendActionsForControlEvents(ui::ControlEvent::TouchDown); }
    void tapLeft() { shelf->leftBtn->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside); }

    // The alert on show: its message, and a tap on a button.
    static std::string alertMessage() {
        auto alert = ui::AlertView::topAlert();
        return alert ? alert->message() : std::string();
    }
    static void answer(int index) {
        auto alert = ui::AlertView::topAlert();
        ASSERT_TRUE(alert);
        alert->tapButtonAtIndex(index);
    }

    // A comic on the shelf: loaded from the stand-in, then collected and/or read, each at its own
    // moment so that the lists' order is known (later is newer).
    void shelve(long long id, bool collected, bool history) {
        seed(id);
        if (history) {
            ASSERT_TRUE(DBOperator_bigbook_info::addBigBookInfo2BookShelfHistory(id));
        }
        if (collected) {
            ASSERT_TRUE(DBOperator_bigbook_info::addCollectBigBookInfo2BookShelf(id));
        }
        platform::Clock::advanceManual(2);
    }
    // The comic's last-read chapter (the station book's first chapter) and the page read.
    void markRead(long long bigBookId, long long bookId, long long page, long long partNumber = 1) {
        BookPart part;
        part.part_id = std::to_string(bookId * 1000 + partNumber);
        part.partName = "第" + std::to_string(partNumber) + "话";
        part.partnumber = partNumber;
        ASSERT_TRUE(DBOperator_bigbook_readpart::tryUpdateBigBookReadPartInfo(part, bigBookId, bookId));
        ASSERT_TRUE(DBOperator_read_history::insertReadHistoryWithBookID(bookId, part, page));
        ASSERT_TRUE(DBOperator_bigbook_info::updateHistoryLastReadPartNameWithBigBookId(bigBookId, part.partName));
    }

    // The "syncinfos" of every "bigbookcollectadd" request received.
    std::vector<Value> syncRequests() {
        std::vector<Value> all;
        for (const auto& request : server.script().requests("/comic/bigbookcollectadd")) {
            auto found = request.body.find("syncinfos");
            all.push_back(found == request.body.end() ? Value() : *found);
        }
        return all;
    }

    std::shared_ptr<VBookShelfVC> shelf;
    std::shared_ptr<ui::TabBarController> tabs;
    std::vector<long long> circles;
};

}  // namespace shelftest
