#pragma once
// The download manager against the stand-in on loopback: the transfer fixture plus the manager's
// events, a picture route held until the test opens it, and readers of the download tables and
// page files.
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "core/store/Book.h"
#include "core/store/DB.h"
#include "core/store/DBOperator_book_info.h"
#include "core/store/DBOperator_page_download_table.h"
#include "core/store/DBOperator_part_download_table.h"
#include "core/store/DEradazFileHelper.h"
#include "core/util/SettingsKeys.h"
#include "core/util/Tool.h"
#include "frame/AppDelegate.h"
#include "library/download/DEradazCommon.h"
#include "library/download/DEradazManager.h"
#include "library/download/DEradazSerialQueue.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/runtime/MainLoop.h"
#include "platform/ui/LocalNotificationCenter.h"
#include "tests/library/DownloadFixture.h"

namespace downloadtest {

class ManagerFixture : public DownloadFixture {
protected:
    void SetUp() override {
        DownloadFixture::SetUp();
        DEradazManager::resetForTesting();
        platform::ui::LocalNotificationCenter::resetForTesting();
        EXPECT_TRUE(Tool::setUserDefaultsWithKey(kUserDefaultsKey_isNotifyOnDownloadFinish, true));
        server.actions().addRoute("GET", "/pics/held.png", [this](const apiserver::ApiRequest& r) {
            waitAtGate(r.param("p"));
            return answerPicture(r);
        });
        for (const char* name : {DEradazCommon::kNotifyPageSuccess, DEradazCommon::kNotifyPartSuccess,
                                 DEradazCommon::kNotifyPartFail, DEradazCommon::kNotifyPartUrlFail}) {
            observers.push_back(platform::NotificationCenter::defaultCenter().addObserver(
                name, [this, name](const platform::Notification& n) {
                    std::string id;
                    if (n.userInfo) {
                        for (const char* key : {DEradazCommon::kUserInfoKeyDownloadID, DEradazCommon::kUserInfoKeyPartFullID})
                            if (n.userInfo->contains(key)) id = (*n.userInfo)[key].get<std::string>();
                    }
                    events.push_back({name, id});
                }));
        }
        observers.push_back(platform::NotificationCenter::defaultCenter().addObserver(
            AppDelegate::kFinishDownloadNotification, [this](const platform::Notification& n) {
                const auto* text = std::any_cast<std::string>(&n.object);
                finishMessages.push_back(text ? *text : "(no text)");
            }));
    }
    void TearDown() override {
        openGate();
        DEradazManager::resetForTesting();
        platform::setDiskFullForTesting(false);
        DPageTask::setTimeoutForTesting(std::nullopt);
        platform::ui::Application::shared().becomeActive();
        DownloadFixture::TearDown();
    }

    // A picture request waits here while the gate is closed and the picture is not released.
    void waitAtGate(const std::string& name) {
        std::unique_lock lock(gateMutex);
        gate.wait(lock, [&] { return gateOpen || released.count(name) > 0; });
    }
    void openGate() {
        {
            std::lock_guard lock(gateMutex);
            gateOpen = true;
        }
        gate.notify_all();
    }
    // Lets one held picture through while the gate stays closed.
    void release(const std::string& name) {
        {
            std::lock_guard lock(gateMutex);
            released.insert(name);
        }
        gate.notify_all();
    }
    void closeGate() {
        std::lock_guard lock(gateMutex);
        gateOpen = false;
    }
    void clearPicture(const std::string& name) {
        std::lock_guard lock(mutex);
        pictures.erase(name);
    }
    std::string heldUrl(const std::string& name) const { return server.baseUrl() + "pics/held.png?p=" + name; }

    // A page list of `count` pages of the chapter on one of the picture routes.
    Value listOf(long long book, long long part, int count, bool held = false) const {
        Value list = Value::array();
        for (int i = 0; i < count; ++i) {
            const std::string name = std::to_string(book) + "_" + std::to_string(part) + "_" + std::to_string(i);
            list.push_back({{"imgurl", held ? heldUrl(name) : pictureUrl(name)}, {"referer", "http://ref.example/"}});
        }
        return list;
    }
    // The bytes the picture route serves for a page when no test scripted another answer.
    static std::string servedPage(long long book, long long part, int page) {
        const std::string name = std::to_string(book) + "_" + std::to_string(part) + "_" + std::to_string(page);
        return pngPage(static_cast<int>(name.size()));
    }

    static DPartModel chapter(long long book, long long part) {
        DPartModel model;
        model.bookID = book;
        model.partID = part;
        model.partNumber = part;
        model.partName = "第" + std::to_string(part) + "话";
        model.partUrl = std::make_shared<const std::string>("http://source.example/" + std::to_string(part));
        model.partVersion = std::make_shared<const std::string>("3");
        return model;
    }
    static void nameBook(long long book, const std::string& name) {
        Book info;
        info.book_id = std::to_string(book);
        info.book_name = name;
        ASSERT_TRUE(DBOperator_book_info::tryUpdateBookInfo(info));
    }

    // Pictures of a station that answers 403 to a request without the Referer kGuardReferer; held,
    // as on the held route, while the gate is closed.
    static constexpr const char* kGuardReferer = "http://guard.example/";
    void guardPictures() {
        server.actions().addRoute("GET", "/pics/guarded.png", [this](const apiserver::ApiRequest& r) {
            ++guardedRequests;
            waitAtGate(r.param("p"));
            if (r.header("Referer") != kGuardReferer) return apiserver::ServerReply::text("Forbidden", 403);
            return answerPicture(r);
        });
    }
    // A page list of `count` pages of the chapter on the guarded route, each with the referer given.
    Value guardedListOf(long long book, long long part, int count, const std::string& referer = kGuardReferer) const {
        Value list = Value::array();
        for (int i = 0; i < count; ++i) {
            const std::string name = std::to_string(book) + "_" + std::to_string(part) + "_" + std::to_string(i);
            list.push_back({{"imgurl", server.baseUrl() + "pics/guarded.png?p=" + name}, {"referer", referer}});
        }
        return list;
    }

    // Download rows as the engine leaves them.
    // A chapter whose page list of `count` pages is stored (all pending).
    void listed(long long book, long long part, int count, bool held = false) {
        listedWith(book, part, listOf(book, part, count, held));
    }
    // A chapter whose page list `list` ("imgurl" and "referer" per page) is stored (all pending).
    void listedWith(long long book, long long part, const Value& list) {
        ASSERT_TRUE(DBOperator_part_download_table::tryUpdatePartUrlDownloadByBookID(book, chapter(book, part)));
        std::vector<DPageModel> pages;
        const int count = static_cast<int>(list.size());
        for (int i = 0; i < count; ++i) {
            DPageModel page;
            page.bookID = book;
            page.partID = part;
            page.pageID = std::to_string(i);
            page.pageNumber = i + 1;
            page.url = list[i]["imgurl"].get<std::string>();
            page.referUrl = list[i]["referer"].get<std::string>();
            pages.push_back(page);
        }
        ASSERT_TRUE(DBOperator_part_download_table::onUrlsSuccessByBookID(book, part, pages));
    }
    // A page stored as the engine stores it: its file, then its row with size and CRC-32.
    static void stored(long long book, long long part, int page) {
        const std::string bytes = servedPage(book, part, page);
        ASSERT_TRUE(DEradazFileHelper::getInstance().writePage(bytes, book, part, std::to_string(page)));
        bool finished = false;
        bool failed = false;
        ASSERT_TRUE(DBOperator_page_download_table::pageEndByBookID(book, part, std::to_string(page), 2, finished,
                                                                    failed, bytes.size(),
                                                                    DEradazFileHelper::crc32Of(bytes)));
    }
    static void failedPage(long long book, long long part, int page) {
        bool finished = false;
        bool failed = false;
        ASSERT_TRUE(DBOperator_page_download_table::pageEndByBookID(book, part, std::to_string(page), 1, finished, failed));
    }
    static long long queryInt(const std::string& sql, std::vector<SqlValue> args) {
        auto rs = DB::instance().executeQuery(sql, args);
        if (!rs || !rs->next()) return -1;
        return rs->longForColumnIndex(0);
    }
    static int partStatus(long long book, long long part) {
        return static_cast<int>(
            queryInt("select status from part_download_table where book_id=? and part_id=?", {book, part}));
    }
    static int pageStatus(long long book, long long part, const std::string& page) {
        return static_cast<int>(queryInt(
            "select status from page_download_table where book_id=? and part_id=? and page_id=?", {book, part, page}));
    }
    static std::filesystem::path pageFile(long long book, long long part, const std::string& page) {
        return DEradazFileHelper::getInstance().vComicsRootDirPath() / std::to_string(book) / std::to_string(part) / page;
    }
    static ino_t inodeOf(const std::filesystem::path& path) {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
    }

    // Runs the main loop until no task is queued or running and every result has been applied
    // (a result empties the running queue before its table work queues the next tasks).
    static bool waitUntilIdle(double seconds = 30) {
        auto& manager = DEradazManager::getInstance();
        auto empty = [&] {
            return manager.urlReadyQueue().empty() && manager.urlDownloadingQueue().empty() &&
                   manager.pageReadyQueue().empty() && manager.pageDownloadingQueue().empty();
        };
        for (int round = 0; round < 1000; ++round) {
            if (!runUntil(empty, seconds)) return false;
            DEradazSerialQueue::shared().drain();
            platform::MainLoop::instance().runPending();
            if (empty()) return true;
        }
        return false;
    }
    bool waitForStatus(long long book, long long part, int status, double seconds = 30) {
        return runUntil([&] { return partStatus(book, part) == status; }, seconds);
    }

    std::vector<std::string> eventsNamed(const std::string& name) const {
        std::vector<std::string> ids;
        for (const auto& e : events)
            if (e.name == name) ids.push_back(e.id);
        return ids;
    }
    std::vector<std::string> picturesAsked() {
        std::vector<std::string> names;
        for (const auto& request : seenPictures()) names.push_back(request.param("p"));
        return names;
    }

    struct Event {
        std::string name;
        std::string id;
    };
    std::vector<Event> events;
    std::vector<std::string> finishMessages;
    std::mutex gateMutex;
    std::condition_variable gate;
    bool gateOpen = true;
    std::set<std::string> released;
    std::atomic<int> guardedRequests{0};  // every request to the guarded route
};

}  // namespace downloadtest
