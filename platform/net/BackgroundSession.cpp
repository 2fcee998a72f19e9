#include "platform/net/BackgroundSession.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <deque>
#include <map>
#include <system_error>

#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/Log.h"
#include "platform/net/BackgroundJournal.h"
#include "platform/net/CurlTransfer.h"
#include "platform/net/HttpEngine.h"
#include "platform/net/HttpTask.h"
#include "platform/net/Reachability.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/SerialQueue.h"
#include "platform/ui/Application.h"

namespace platform::net {
namespace fs = std::filesystem;

namespace {

constexpr const char* kJournalFolder = "BackgroundTransfers";
constexpr const char* kInterrupted = "interrupted";

std::atomic<std::size_t> transfersInFlightCount{0};

// Under the session's lock (or in the transfer's destructor): counts a transfer, by its flag, in or
// out of the transfers in flight.
void countInFlight(bool& counted, bool inFlight) {
    if (counted == inFlight) return;
    counted = inFlight;
    if (inFlight) transfersInFlightCount.fetch_add(1);
    else transfersInFlightCount.fetch_sub(1);
}

bool lowerEquals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool networkAllows(int status, bool allowsCellularAccess) {
    if (status == Reachability::kNotReachable) return false;
    return status == Reachability::kReachableViaWiFi || allowsCellularAccess;
}

}  // namespace

// The state shared by a session, its transfers and the callbacks of its engine.
struct BackgroundSessionCore : std::enable_shared_from_this<BackgroundSessionCore> {
    using Task = BackgroundDownloadTask;

    BackgroundSession::Configuration configuration;
    BackgroundJournal journal;
    std::weak_ptr<BackgroundSessionDelegate> delegate;
    std::weak_ptr<BackgroundSession> owner;
    std::shared_ptr<HttpEngine> engine;
    std::uint64_t reachabilityListener = 0;

    mutable std::mutex mutex;
    std::map<std::uint64_t, std::shared_ptr<Task>> tasks;  // not yet delivered
    std::deque<std::uint64_t> ready;                        // finished, waiting for the main loop
    bool deliveryPosted = false;
    bool owesAllEvents = false;  // delivered results that waited; "all events" is still to come
    bool invalidated = false;
    std::uint64_t nextIdentifier = 1;

    // Held while a journal file is written or removed, and taken before `mutex`: a transfer's
    // entry is written only while it is to have one, and removed after any write of it.
    std::mutex fileMutex;
    // Writes the journal, in the order of the changes, off the transfers' thread and the main loop.
    // Declared last, so that it is the first to go: it waits for the writes already queued.
    std::unique_ptr<SerialQueue> writer;

    BackgroundSessionCore(BackgroundSession::Configuration c, std::weak_ptr<BackgroundSessionDelegate> d)
        : configuration(std::move(c)), journal(BackgroundSession::journalDirectory(configuration.identifier)),
          delegate(std::move(d)), writer(std::make_unique<SerialQueue>("BackgroundSession.journal")) {}

    BackgroundJournal::Entry entryOf(const Task& task) const {
        BackgroundJournal::Entry entry;
        entry.identifier = task.identifier_;
        entry.pid = static_cast<long>(::getpid());
        entry.description = task.description_;
        entry.request.method = task.request_.method;
        entry.request.url = task.request_.url;
        entry.request.headers = task.request_.headers;
        entry.allowsCellularAccess = task.allowsCellularAccess_;
        entry.finished = task.state_ == Task::State::Completed && task.kept_;
        entry.response = task.response_;
        entry.error = task.error_;
        return entry;
    }

    // Under the lock: hands a running transfer to the engine when the network allows it.
    void startIfAllowed(const std::shared_ptr<Task>& task, int status) {
        if (task->state_ != Task::State::Running || task->started_ || !engine) return;
        if (!networkAllows(status, task->allowsCellularAccess_)) return;
        task->started_ = true;
        countInFlight(task->inFlight_, true);
        auto transfer = std::make_shared<HttpTask>(engine->nextIdentifier(), task->request_, engine);
        task->stop_ = [transfer] { transfer->cancel(); };
        std::weak_ptr<BackgroundSessionCore> weak = weak_from_this();
        engine->submit(transfer, std::string(), false, [weak, id = task->identifier_](HttpResult result) {
            if (auto core = weak.lock()) core->finished(id, std::move(result));
        });
    }

    // The entry is written before this returns and before the transfer starts: a process killed
    // any time after the call leaves it "running" in the journal, to end as interrupted.
    // Written outside both locks, so that it waits neither for the writer nor for the transfers.
    void resume(const std::shared_ptr<Task>& task) {
        BackgroundJournal::Entry entry;
        {
            std::lock_guard lock(mutex);
            if (invalidated || task->state_ != Task::State::Suspended) return;
            task->state_ = Task::State::Running;
            task->journaled_ = true;
            entry = entryOf(*task);
        }
        const bool written = journal.write(entry);
        {
            std::lock_guard lock(mutex);
            if (task->journaled_ && !invalidated) {
                if (!written) task->journaled_ = false;
                startIfAllowed(task, Reachability::shared().currentReachabilityStatus());
                return;
            }
        }
        // Cancelled meanwhile, perhaps after its files were removed: the entry just written goes too.
        std::lock_guard files(fileMutex);
        journal.remove(task->identifier_);
    }

    // Under the lock: has the writer bring the transfer's entry up to date, if it is to have one
    // by then.
    void queueEntryWrite(std::uint64_t id) {
        if (!writer) return;
        writer->async([this, id] {
            std::lock_guard files(fileMutex);
            std::optional<BackgroundJournal::Entry> entry;
            {
                std::lock_guard lock(mutex);
                auto it = tasks.find(id);
                if (it == tasks.end() || !it->second->journaled_) return;
                const Task& task = *it->second;
                // Finished meanwhile: the result's own write, queued behind, makes the entry.
                if (task.state_ == Task::State::Completed && !task.kept_) return;
                entry = entryOf(task);
            }
            // The journal only carries the transfer across a restart; this run goes on from memory,
            // and an entry not written (logged) leaves the earlier one, as a kill would.
            (void)journal.write(*entry);
        });
    }

    // On the writer: keeps a completed transfer's body and entry, then has the main loop deliver it.
    void keepResult(std::uint64_t id) {
        std::lock_guard files(fileMutex);
        std::shared_ptr<const std::string> body;  // let go before the delivery, which takes it over
        {
            std::lock_guard lock(mutex);
            auto it = tasks.find(id);
            if (it == tasks.end()) return;
            const Task& task = *it->second;
            if (task.response_ && !task.error_) body = task.body_;
        }
        const bool bodyKept = !body || journal.writeBody(id, *body);
        body.reset();
        BackgroundJournal::Entry entry;
        {
            std::lock_guard lock(mutex);
            auto it = tasks.find(id);
            if (it == tasks.end()) return;
            Task& task = *it->second;
            if (!bodyKept) {
                task.error_ = HttpError::make(HttpErrorKind::Other, "the body could not be kept");
                task.body_.reset();
            }
            task.kept_ = true;
            task.journaled_ = true;
            entry = entryOf(task);
        }
        // This run delivers from memory; an entry not written (logged) leaves the transfer to the
        // next start as unfinished, which it answers as interrupted, as after a kill.
        (void)journal.write(entry);
        std::lock_guard lock(mutex);
        if (tasks.count(id)) queueDelivery(id);
    }

    // Under the lock: has the writer remove the transfer's files, then the main loop deliver it.
    void dropAndDeliver(const std::shared_ptr<Task>& task) {
        task->journaled_ = false;
        task->body_.reset();
        if (!writer) return;
        writer->async([this, id = task->identifier_] {
            {
                std::lock_guard files(fileMutex);
                journal.remove(id);
            }
            std::lock_guard lock(mutex);
            auto it = tasks.find(id);
            if (it == tasks.end()) return;
            it->second->kept_ = true;
            queueDelivery(id);
        });
    }

    void networkChanged(int status) {
        std::lock_guard lock(mutex);
        for (const auto& [id, task] : tasks) startIfAllowed(task, status);
    }

    // On the engine's thread: takes the outcome; the writer keeps it in the journal, then has the
    // main loop deliver it.
    void finished(std::uint64_t id, HttpResult result) {
        std::lock_guard lock(mutex);
        auto it = tasks.find(id);
        if (it == tasks.end()) return;
        const std::shared_ptr<Task>& task = it->second;
        if (task->state_ == Task::State::Completed) return;
        if (task->state_ == Task::State::Canceling) {
            result.error = HttpError::make(HttpErrorKind::Cancelled, "cancelled");
        }
        if (result.error) {
            task->error_ = std::move(result.error);
        } else {
            task->body_ = std::make_shared<std::string>(std::move(result.response.body));
            result.response.body.clear();
            task->response_ = std::move(result.response);
        }
        task->state_ = Task::State::Completed;
        if (task->error_ && task->error_->kind == HttpErrorKind::Cancelled) {
            dropAndDeliver(task);
        } else if (writer) {
            writer->async([this, id] { keepResult(id); });
        }
    }

    // Under the lock.
    void queueDelivery(std::uint64_t id) {
        ready.push_back(id);
        if (deliveryPosted) return;
        deliveryPosted = true;
        std::weak_ptr<BackgroundSessionCore> weak = weak_from_this();
        MainLoop::instance().post([weak] {
            if (auto core = weak.lock()) core->deliver();
        });
    }

    void cancel(const std::shared_ptr<Task>& task) {
        std::function<void()> stop;
        {
            std::lock_guard lock(mutex);
            if (task->state_ == Task::State::Completed || task->state_ == Task::State::Canceling) return;
            if (!tasks.count(task->identifier_)) return;
            if (task->started_) {
                task->state_ = Task::State::Canceling;
                stop = task->stop_;
            } else {
                task->state_ = Task::State::Completed;
                task->error_ = HttpError::make(HttpErrorKind::Cancelled, "cancelled");
                dropAndDeliver(task);
            }
        }
        if (stop) stop();
    }

    // On the main loop: hands every finished transfer to the delegate, then removes its entry.
    void deliver() {
        const bool applicationActive = ui::Application::shared().applicationState() == ui::Application::State::Active;
        while (true) {
            std::shared_ptr<Task> task;
            {
                std::lock_guard lock(mutex);
                if (ready.empty()) {
                    deliveryPosted = false;
                    break;
                }
                if (invalidated) {
                    ready.clear();
                    deliveryPosted = false;
                    return;
                }
                auto it = tasks.find(ready.front());
                ready.pop_front();
                if (it == tasks.end()) continue;
                task = it->second;
                if (task->fromJournal_ || !applicationActive) owesAllEvents = true;
            }
            auto session = owner.lock();
            auto receiver = delegate.lock();
            if (!session || !receiver) {
                // Nobody to hand it to: it stays in the journal for the next session.
                std::lock_guard lock(mutex);
                deliveryPosted = false;
                return;
            }
            const fs::path location = journal.bodyPath(task->identifier_);
            std::shared_ptr<std::string> body;
            bool received = false;
            {
                std::lock_guard lock(mutex);
                received = task->response_ && !task->error_;
                body = std::move(task->body_);
            }
            if (received && body) {
                // The writer let go of it once the file was written: the bytes move on uncopied.
                receiver->didFinishDownloading(*session, task, location, std::move(*body));
            } else if (received && journal.hasBody(task->identifier_)) {
                receiver->didFinishDownloadingToURL(*session, task, location);
            }
            receiver->didCompleteWithError(*session, task, task->error_);
            bool removalQueued = false;
            {
                std::lock_guard lock(mutex);
                task->journaled_ = false;
                task->body_.reset();
                tasks.erase(task->identifier_);
                countInFlight(task->inFlight_, false);
                removalQueued = queueRemoval(task->identifier_);
            }
            if (!removalQueued) {
                std::lock_guard files(fileMutex);
                journal.remove(task->identifier_);
            }
        }
        bool allEvents = false;
        {
            std::lock_guard lock(mutex);
            allEvents = owesAllEvents && !busy() && ready.empty();
            // Told once the files of what was delivered are gone: behind their removal on the
            // writer, then on the main loop, if nothing started meanwhile.
            if (allEvents && writer) {
                std::weak_ptr<BackgroundSessionCore> weak = weak_from_this();
                writer->async([weak] {
                    MainLoop::instance().post([weak] {
                        if (auto core = weak.lock()) core->tellAllEvents();
                    });
                });
                return;
            }
        }
        if (allEvents) tellAllEvents();
    }

    // Under the lock: whether a transfer is running or being cancelled.
    bool busy() const {
        return std::any_of(tasks.begin(), tasks.end(), [](const auto& item) {
            return item.second->state_ == Task::State::Running || item.second->state_ == Task::State::Canceling;
        });
    }

    // On the main loop: tells the delegate that all events were delivered, if they still are and it
    // has not been told since.
    void tellAllEvents() {
        {
            std::lock_guard lock(mutex);
            if (!owesAllEvents || busy() || !ready.empty() || invalidated) return;
            owesAllEvents = false;
        }
        auto session = owner.lock();
        auto receiver = delegate.lock();
        if (session && receiver) receiver->didFinishEventsForBackgroundURLSession(*session);
    }

    // Under the lock: has the writer remove a delivered transfer's files, after any write of them,
    // off the main loop (removing a body is costly, and the writer may hold the file lock while it
    // writes another). False when the writer is gone.
    bool queueRemoval(std::uint64_t id) {
        if (!writer) return false;
        writer->async([this, id] {
            std::lock_guard files(fileMutex);
            journal.remove(id);
        });
        return true;
    }

    // Reads the journal of an earlier process: each entry becomes a completed transfer whose
    // result is delivered from the main loop.
    void adoptJournal() {
        std::lock_guard lock(mutex);
        auto contents = journal.read();
        // A number a passed-over transfer holds is never given again: its files stay.
        nextIdentifier = std::max(nextIdentifier, contents.nextIdentifier);
        for (auto& entry : contents.entries) {
            HttpRequest request = entry.request;
            auto task = std::make_shared<Task>(entry.identifier, std::move(request), entry.allowsCellularAccess,
                                               weak_from_this());
            task->description_ = entry.description;
            task->fromJournal_ = true;
            task->journaled_ = true;
            task->kept_ = true;
            task->state_ = Task::State::Completed;
            if (entry.finished) {
                task->response_ = entry.response;
                task->error_ = entry.error;
            } else {
                task->error_ = HttpError::make(HttpErrorKind::Other, kInterrupted);
                // Delivered as interrupted now either way; an entry not written is found unfinished
                // and answered the same at the next start.
                (void)journal.write(entryOf(*task));
            }
            nextIdentifier = std::max(nextIdentifier, entry.identifier + 1);
            tasks.emplace(entry.identifier, task);
            queueDelivery(entry.identifier);
        }
    }
};

// --- BackgroundDownloadTask ---

BackgroundDownloadTask::BackgroundDownloadTask(std::uint64_t identifier, HttpRequest request,
                                               bool allowsCellularAccess, std::weak_ptr<BackgroundSessionCore> core)
    : identifier_(identifier), request_(std::move(request)), allowsCellularAccess_(allowsCellularAccess),
      core_(std::move(core)) {}

BackgroundDownloadTask::~BackgroundDownloadTask() { countInFlight(inFlight_, false); }

std::string BackgroundDownloadTask::taskDescription() const {
    auto core = core_.lock();
    if (!core) return description_;
    std::lock_guard lock(core->mutex);
    return description_;
}

void BackgroundDownloadTask::setTaskDescription(std::string description) {
    auto core = core_.lock();
    if (!core) {
        description_ = std::move(description);
        return;
    }
    std::lock_guard lock(core->mutex);
    description_ = std::move(description);
    if (journaled_) core->queueEntryWrite(identifier_);
}

BackgroundDownloadTask::State BackgroundDownloadTask::state() const {
    auto core = core_.lock();
    if (!core) return state_;
    std::lock_guard lock(core->mutex);
    return state_;
}

std::optional<HttpResponse> BackgroundDownloadTask::response() const {
    auto core = core_.lock();
    if (!core) return response_;
    std::lock_guard lock(core->mutex);
    return response_;
}

std::optional<HttpError> BackgroundDownloadTask::error() const {
    auto core = core_.lock();
    if (!core) return error_;
    std::lock_guard lock(core->mutex);
    return error_;
}

void BackgroundDownloadTask::resume() {
    if (auto core = core_.lock()) core->resume(shared_from_this());
}

void BackgroundDownloadTask::cancel() {
    if (auto core = core_.lock()) core->cancel(shared_from_this());
}

// --- BackgroundSession ---

BackgroundSession::BackgroundSession(std::shared_ptr<BackgroundSessionCore> core) : core_(std::move(core)) {}

std::shared_ptr<BackgroundSession> BackgroundSession::open(Configuration configuration,
                                                           std::weak_ptr<BackgroundSessionDelegate> delegate) {
    ensureCurlInitialized();
    auto core = std::make_shared<BackgroundSessionCore>(std::move(configuration), std::move(delegate));
    core->engine = std::make_shared<HttpEngine>();
    core->engine->setMaxConnectionsPerHost(core->configuration.maxConnectionsPerHost);
    auto session = std::make_shared<BackgroundSession>(core);
    core->owner = session;
    std::weak_ptr<BackgroundSessionCore> weak = core;
    core->reachabilityListener = Reachability::shared().addListener([weak](int status) {
        if (auto c = weak.lock()) c->networkChanged(status);
    });
    core->adoptJournal();
    return session;
}

BackgroundSession::~BackgroundSession() {
    Reachability::shared().removeListener(core_->reachabilityListener);
    std::shared_ptr<HttpEngine> engine;
    {
        std::lock_guard lock(core_->mutex);
        engine = std::move(core_->engine);
    }
    // Stops the engine's thread here, outside the lock: transfers still running end without a
    // callback, and their entries stay "running" for the next session to end as interrupted.
    engine.reset();
    {
        std::lock_guard lock(core_->mutex);
        for (const auto& [id, task] : core_->tasks) countInFlight(task->inFlight_, false);
    }
    // Then the journal's writer, once it has kept what finished.
    std::unique_ptr<SerialQueue> writer;
    {
        std::lock_guard lock(core_->mutex);
        writer = std::move(core_->writer);
    }
    writer.reset();
}

std::size_t BackgroundSession::transfersInFlight() { return transfersInFlightCount.load(); }

fs::path BackgroundSession::journalDirectory(const std::string& identifier) {
    return HomeFolder::library() / kJournalFolder / identifier;
}

std::vector<std::string> BackgroundSession::pendingEventIdentifiers() {
    std::vector<std::string> identifiers;
    std::error_code ec;
    const fs::path root = HomeFolder::library() / kJournalFolder;
    if (!fs::is_directory(root, ec)) return identifiers;
    const long self = static_cast<long>(::getpid());
    for (const auto& item : fs::directory_iterator(root, ec)) {
        if (!item.is_directory(ec)) continue;
        BackgroundJournal journal(item.path());
        const auto entries = journal.read(false).entries;
        if (std::any_of(entries.begin(), entries.end(),
                        [self](const auto& entry) { return entry.finished || entry.pid != self; })) {
            identifiers.push_back(item.path().filename().string());
        }
    }
    std::sort(identifiers.begin(), identifiers.end());
    return identifiers;
}

const BackgroundSession::Configuration& BackgroundSession::configuration() const { return core_->configuration; }

std::shared_ptr<BackgroundDownloadTask> BackgroundSession::downloadTaskWithRequest(HttpRequest request,
                                                                                   bool allowsCellularAccess) {
    std::lock_guard lock(core_->mutex);
    if (core_->invalidated) return nullptr;
    const std::uint64_t id = core_->nextIdentifier++;
    auto task = std::make_shared<BackgroundDownloadTask>(id, std::move(request), allowsCellularAccess,
                                                         std::weak_ptr<BackgroundSessionCore>(core_));
    core_->tasks.emplace(id, task);
    return task;
}

std::vector<std::shared_ptr<BackgroundDownloadTask>> BackgroundSession::tasks() const {
    std::lock_guard lock(core_->mutex);
    std::vector<std::shared_ptr<BackgroundDownloadTask>> list;
    for (const auto& [id, task] : core_->tasks) list.push_back(task);
    return list;
}

void BackgroundSession::getTasksWithCompletionHandler(
    std::function<void(std::vector<std::shared_ptr<BackgroundDownloadTask>>)> completion) const {
    if (!completion) return;
    MainLoop::instance().post([list = tasks(), completion = std::move(completion)] { completion(list); });
}

void BackgroundSession::invalidateAndCancel() {
    std::vector<std::function<void()>> stops;
    std::vector<std::uint64_t> identifiers;
    {
        std::lock_guard lock(core_->mutex);
        core_->invalidated = true;
        for (const auto& [id, task] : core_->tasks) {
            if (task->stop_ && task->state_ != BackgroundDownloadTask::State::Completed) stops.push_back(task->stop_);
            task->state_ = BackgroundDownloadTask::State::Completed;
            task->journaled_ = false;
            task->body_.reset();
            countInFlight(task->inFlight_, false);
            identifiers.push_back(id);
        }
        core_->tasks.clear();
        core_->ready.clear();
    }
    {
        // The writer skips transfers no longer listed; one writing now has finished when this
        // holds the lock.
        std::lock_guard files(core_->fileMutex);
        for (std::uint64_t id : identifiers) core_->journal.remove(id);
    }
    for (auto& stop : stops) stop();
}

std::string BackgroundSession::addressWithoutToken(const std::string& address) {
    const std::size_t question = address.find('?');
    if (question == std::string::npos) return address;
    const std::size_t hash = address.find('#', question);
    const std::string query = address.substr(question + 1, hash == std::string::npos ? std::string::npos : hash - question - 1);
    std::string kept;
    std::size_t start = 0;
    while (start <= query.size()) {
        std::size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        const std::string_view pair(query.data() + start, end - start);
        const std::string_view name = pair.substr(0, pair.find('='));
        if (!pair.empty() && !lowerEquals(name, "token") && !lowerEquals(name, "tk")) {
            if (!kept.empty()) kept += '&';
            kept += pair;
        }
        start = end + 1;
    }
    std::string out = address.substr(0, question);
    if (!kept.empty()) out += "?" + kept;
    if (hash != std::string::npos) out += address.substr(hash);
    return out;
}

}  // namespace platform::net
