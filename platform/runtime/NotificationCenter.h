#pragma once
#include <any>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace platform {

struct Notification {
    std::string name;
    std::any object;
    std::shared_ptr<const nlohmann::json> userInfo;  // may be null
};

// Named notifications. Observers are held by a token: destroying the token removes the observer.
// A notification posted on the main thread reaches its observers at once, in the order they were
// added; one posted from another thread is delivered on the main loop.
class NotificationCenter {
public:
    class Token {
    public:
        ~Token();
        Token(const Token&) = delete;
        Token& operator=(const Token&) = delete;
        Token(NotificationCenter* centre, std::weak_ptr<const bool> alive, std::uint64_t id)
            : centre_(centre), alive_(std::move(alive)), id_(id) {}
    private:
        NotificationCenter* centre_;
        // Expires with the centre: a token that outlives it (an object destroyed later at exit)
        // has nothing left to remove.
        std::weak_ptr<const bool> alive_;
        std::uint64_t id_;
    };
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    [[nodiscard]] std::unique_ptr<Token> addObserver(const std::string& name, Handler handler);
    void post(const std::string& name, std::any object = {}, const nlohmann::json* userInfo = nullptr);
    void post(Notification notification);

    // Names of every notification posted so far, in order (tests); `clearHistory` empties it.
    std::vector<std::string> history() const;
    void clearHistory();

private:
    void remove(std::uint64_t id);
    void deliver(const Notification& n);
    struct Entry { std::uint64_t id; std::string name; std::shared_ptr<Handler> handler; };
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    std::vector<std::string> history_;
    std::uint64_t nextId_ = 1;
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

}  // namespace platform
