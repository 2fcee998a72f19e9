/*
 * Runs the download engine from a script of steps, standing in for the application around it.
 * start prepares the home folder, opens the connection, registers the observers and creates the
 * services; run then carries out one step at a time, and shutDown takes it all apart. The engine's
 * results come back as notifications, which print a line and update the page counters that the
 * throughput line reads later. They are delivered on the main loop, so the counters move only
 * while that loop runs. Waiting steps therefore go back and forth between the main loop and the
 * download serial queue.
 */
#include "tools/downloaddriver/DownloadDriver.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <utility>
#include <vector>

#include "app/ApiConnection.h"
#include "app/DownloadWiring.h"
#include "app/HomeSetup.h"
#include "core/log/LoggerManager.h"
#include "core/store/DB.h"
#include "core/store/DPartModel.h"
#include "core/store/OperatorSupport.h"
#include "frame/AppDelegate.h"
#include "frame/StartupServices.h"
#include "library/download/DEradazCommon.h"
#include "library/download/DEradazManager.h"
#include "library/download/DEradazSerialQueue.h"
#include "library/download/M2SessionModule.h"
#include "tools/downloaddriver/DownloadCheck.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/net/BackgroundSession.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/ResidentMemory.h"
#include "platform/runtime/SerialQueue.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationEvents.h"

namespace {

// How long a relaunch waits for the session to hand back what waited in it.
constexpr double kEventsSeconds = 60.0;

// True when the background session holds events under the comic download identifier; events
// pending under another identifier do not count.
bool downloadEventsWait() {
    const auto pending = platform::net::BackgroundSession::pendingEventIdentifiers();
    return std::find(pending.begin(), pending.end(), M2SessionModule::kComicDownloadURLSessionIdentifier) !=
           pending.end();
}

// Gives an empty string when the notification has no user info, when that is not an object, or
// when the key is missing or holds something other than a string. The printed line then ends after
// its label.
std::string textOf(const platform::Notification& notification, const char* key) {
    if (!notification.userInfo || !notification.userInfo->is_object()) return {};
    auto it = notification.userInfo->find(key);
    return it != notification.userInfo->end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

DownloadDriver::DownloadDriver() = default;

// Defined here because the header only declares ApiConnection, and the unique_ptr needs the
// complete type to delete it.
DownloadDriver::~DownloadDriver() = default;

// Standard output is fully buffered when it goes to a pipe or a file, so without the flush a
// killed process would lose its last lines.
void DownloadDriver::line(const std::string& text) {
    std::fputs((text + "\n").c_str(), stdout);
    std::fflush(stdout);
}

// The callback captures this and keeps both pointers, so the names and labels must outlive the
// token in observers_; the callers pass constants and literals. shutDown drops the tokens before
// it takes the engine down.
void DownloadDriver::observe(const char* name, const char* label) {
    observers_.push_back(platform::NotificationCenter::defaultCenter().addObserver(
        name, [this, name, label](const platform::Notification& notification) {
            // Compared as text, not as pointers. A page event carries its id under another key
            // than the chapter events do.
            const bool page = std::string(name) == DEradazCommon::kNotifyPageSuccess;
            const std::string id = textOf(notification, page ? DEradazCommon::kUserInfoKeyDownloadID
                                                             : DEradazCommon::kUserInfoKeyPartFullID);
            if (page) ++pagesStored_;
            if (std::string(name) == DEradazCommon::kNotifyPartSuccess) {
                // Each finished chapter overwrites the time and the count together, so the pair
                // belongs to the last one. With 40 pages stored at that event and 45 at the end,
                // the throughput counts 40.
                lastFinishAt_ = std::chrono::steady_clock::now();
                pagesAtLastFinish_ = pagesStored_;
            }
            line(std::string(label) + " " + id);
            if (page) printResidentAt(pagesStored_);
        }));
}

bool DownloadDriver::start(const DriverScript& script) {
    std::string error;
    const auto home = HomeSetup::choose(script.home, HomeSetup::defaultHome());
    if (!HomeSetup::prepare(home, false, error)) {
        std::fprintf(stderr, "downloaddriver: %s\n", error.c_str());
        return false;
    }
    // The root is set for the whole process, so it comes before the connection and the services
    // are made.
    platform::HomeFolder::setRoot(home);
    api_ = std::make_unique<ApiConnection>();
    // The sealed channel is brought up only when open succeeded; either failure leaves its text in
    // error().
    if (!api_->open({script.apiBase, script.apiKey}) || !api_->bringUpSealedChannel()) {
        std::fprintf(stderr, "downloaddriver: %s\n", api_->error().c_str());
        return false;
    }
    // Observed before the services exist, so that pages handed back during a relaunch are printed
    // and counted too.
    observe(DEradazCommon::kNotifyPageSuccess, "page stored");
    observe(DEradazCommon::kNotifyPartSuccess, "chapter finished");
    observe(DEradazCommon::kNotifyPartFail, "chapter failed");
    observe(DEradazCommon::kNotifyPartUrlFail, "page list failed");

    // The application object, not launched: its delegate holds the completion handler of
    // background events and hands the engine over before suspension.
    wireDownloads();
    delegate_ = std::make_shared<AppDelegate>();
    auto& application = platform::ui::Application::shared();
    application.setDelegate(delegate_);
    // Asked before the services are created, because the answer decides whether the application is
    // launched in the background ahead of them.
    const bool relaunched = downloadEventsWait();
    if (relaunched) application.launchInBackground();
    StartupServices::downloads()->createDownloadServices();
    if (!relaunched) return true;

    line("relaunched for background events");
    // Shared with the handler rather than kept on the stack, since the handler may still be called
    // after the wait below has timed out and start has returned.
    auto called = std::make_shared<int>(0);
    platform::ui::ApplicationEvents::handleEventsForBackgroundURLSession(
        M2SessionModule::kComicDownloadURLSessionIdentifier, [this, called] {
            ++*called;
            line("events handler called");
        });
    // A handler that does not come within the limit is reported but does not fail the start; the
    // script's steps still run.
    if (!platform::MainLoop::instance().runUntil([called] { return *called > 0; }, kEventsSeconds))
        line("events handler not called");
    return true;
}

void DownloadDriver::queue(long long book, const std::vector<long long>& parts) {
    std::vector<DPartModel> models;
    for (long long part : parts) {
        DPartModel model;
        model.bookID = book;
        model.partID = part;
        // Numbers follow the order in the step, from 1: parts 70,90 become chapters 1 and 2. The
        // next queue step starts again at 1.
        model.partNumber = static_cast<long long>(models.size()) + 1;
        model.partName = "第" + std::to_string(model.partNumber) + "话";
        model.totalSize = "0.00";
        models.push_back(std::move(model));
    }
    // Only the first queue step sets the start of the throughput, just before its chapters are
    // handed over; later ones keep it.
    if (!queuedAt_) queuedAt_ = std::chrono::steady_clock::now();
    if (!DEradazManager::getInstance().downloadPartsByBookID(book, models))
        line("not all stored: book " + std::to_string(book));
    line("queued " + std::to_string(parts.size()) + " chapters of book " + std::to_string(book));
}

// Idle means that all four queues are empty, for page lists and for pages, waiting and running.
bool DownloadDriver::idle() const {
    auto& manager = DEradazManager::getInstance();
    return manager.urlReadyQueue().empty() && manager.urlDownloadingQueue().empty() &&
           manager.pageReadyQueue().empty() && manager.pageDownloadingQueue().empty();
}

// The deadline is fixed once, so each further round gets only the time that is left. If new tasks
// turn up after the queues looked empty, done stays false and the loop waits again.
bool DownloadDriver::waitUntilIdle(double seconds) {
    auto& loop = platform::MainLoop::instance();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    bool done = false;
    while (!done) {
        const double left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0 || !loop.runUntil([this] { return idle(); }, left)) break;
        // Idle only when it stays so once the serial queue's work and the events it posted have run:
        // a page list handled there queues its chapter's pages after its task left the queues.
        DEradazSerialQueue::shared().sync([] {});
        loop.runPending();
        done = idle();
    }
    line(done ? "idle" : "still busy after " + std::to_string(static_cast<long long>(seconds)) + " s");
    printThroughput();
    return done;
}

// Called once for each stored page with a count that rises by one, so each of the two values comes
// up once. Nothing is printed when the size cannot be read.
void DownloadDriver::printResidentAt(long long pages) {
    // Once after the first tenth of the benchmark's 300 pages and once at the end of them.
    if (pages != 30 && pages != 300) return;
    if (auto bytes = platform::residentBytes())
        line("resident: " + std::to_string(*bytes) + " bytes after " + std::to_string(pages) + " pages stored");
}

// Prints nothing until a chapter was queued and one finished later, which also keeps the division
// away from zero. For example, 300 pages in 12.5 s print as 24.00 pages/second.
void DownloadDriver::printThroughput() {
    if (!queuedAt_ || !lastFinishAt_ || *lastFinishAt_ <= *queuedAt_) return;
    const double seconds = std::chrono::duration<double>(*lastFinishAt_ - *queuedAt_).count();
    char text[160];
    std::snprintf(text, sizeof text, "throughput: %lld pages in %.3f s, %.2f pages/second", pagesAtLastFinish_, seconds,
                  static_cast<double>(pagesAtLastFinish_) / seconds);
    line(text);
}

bool DownloadDriver::writeStoredUrls(const std::string& file) {
    std::vector<std::string> urls;
    // The fixed order makes the lists of two runs comparable line by line.
    auto rs = DB::instance().executeQuery(
        "select url from page_download_table where status=2 order by book_id, part_id, page_number");
    while (rs && rs->next()) urls.push_back(dbop::textOrEmpty(*rs, "url"));
    std::ofstream out(file, std::ios::trunc);
    for (const auto& url : urls) out << url << "\n";
    // Closed before the test, because buffered text may fail to reach the disk only when it is
    // flushed here.
    out.close();
    if (!out) {
        std::fprintf(stderr, "downloaddriver: cannot write %s\n", file.c_str());
        return false;
    }
    line("wrote " + std::to_string(urls.size()) + " page addresses to " + file);
    return true;
}

void DownloadDriver::suspend() {
    // The system suspended the application: its main loop runs no more, while the transfer service
    // goes on with what was handed to it. Only a signal ends the process now.
    line("suspended");
    // pause returns once a signal handler has run, so it is called again for ever.
    for (;;) ::pause();
}

// The result counts towards the exit status, but main goes on with the next step after a false
// one. Only the steps Lists, Wait, Urls and Check can report a failure.
bool DownloadDriver::run(const DriverStep& step) {
    auto& application = platform::ui::Application::shared();
    switch (step.kind) {
        case DriverStep::Kind::Queue:
            queue(step.book, step.parts);
            return true;
        case DriverStep::Kind::Delete: {
            // The step's chapters in one step, as the download screens delete them: all or none.
            std::vector<std::pair<long long, long long>> chapters;
            for (long long part : step.parts) chapters.emplace_back(step.book, part);
            if (!DEradazManager::getInstance().deleteChapters(chapters))
                line("not deleted: book " + std::to_string(step.book));
            line("deleted");
            return true;
        }
        case DriverStep::Kind::ResumeBook:
            if (!DEradazManager::getInstance().resumeTasksByBookID(step.book))
                line("not all stored: book " + std::to_string(step.book));
            line("resumed");
            return true;
        case DriverStep::Kind::PauseAll:
            if (!DEradazManager::getInstance().pauseAllDownloadTask()) line("not all stored");
            line("paused all");
            return true;
        case DriverStep::Kind::ResumeAll:
            if (!DEradazManager::getInstance().resumeAllDownloadTask()) line("not all stored");
            line("resumed all");
            return true;
        case DriverStep::Kind::Recover:
            StartupServices::downloads()->startAllUnfinishedTasks();
            line("recovered");
            return true;
        case DriverStep::Kind::Background:
            // Active state is given up before entering the background, and Foreground goes the
            // opposite way, as in the iOS life cycle.
            application.resignActive();
            application.enterBackground();
            line("in the background");
            return true;
        case DriverStep::Kind::Foreground:
            application.enterForeground();
            application.becomeActive();
            line("in the foreground");
            return true;
        case DriverStep::Kind::Lists: {
            auto& manager = DEradazManager::getInstance();
            // Looks only at the page-list queues, so pages may still be waiting or downloading
            // when this step ends.
            const bool listed = platform::MainLoop::instance().runUntil(
                [&manager] { return manager.urlReadyQueue().empty() && manager.urlDownloadingQueue().empty(); },
                step.seconds);
            if (listed) {
                // The last list's pages are queued on the serial queue.
                DEradazSerialQueue::shared().sync([] {});
                platform::MainLoop::instance().runPending();
            }
            line(listed ? "page lists done" : "page lists still running");
            return listed;
        }
        case DriverStep::Kind::Wait:
            return waitUntilIdle(step.seconds);
        case DriverStep::Kind::Run:
            // The condition never holds, so the loop runs for the full time, and running out of
            // time is no failure here.
            platform::MainLoop::instance().runUntil([] { return false; }, step.seconds);
            return true;
        case DriverStep::Kind::Suspend:
            // Does not return, so control cannot fall into the next case.
            suspend();
        case DriverStep::Kind::Urls:
            return writeStoredUrls(step.file);
        case DriverStep::Kind::Check: {
            // After the serial queue's work, so that no page ends while the table is read.
            DEradazSerialQueue::shared().sync([] {});
            const auto result = DownloadCheck::run(step.file);
            for (const auto& problem : result.problems) line("check failed: " + problem);
            line("check: " + std::to_string(result.stored) + " of " + std::to_string(result.pages) +
                 " pages stored, " + std::to_string(result.kept) + " kept their file, " +
                 (result.ok() ? "all whole and equal to the server's, counters match" : "problems above"));
            // Depends on the problems alone: 12 of 20 pages stored passes if the check found
            // nothing wrong with them.
            return result.ok();
        }
    }
    return false;
}

// Work still running is finished first, so that nothing queued there meets a service already taken
// down. The observers go next, since they point to this object, then the engine, its session and
// the application. The connection was opened first and is released last.
void DownloadDriver::shutDown() {
    DEradazSerialQueue::shared().sync([] {});
    LoggerManager::waitUntilIdle();
    platform::GlobalQueue::drain();
    observers_.clear();
    DEradazManager::resetForTesting();
    M2SessionModule::resetForTesting();
    delegate_.reset();
    platform::ui::Application::shared().resetForTesting();
    api_.reset();
}
