#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {

// Views waiting for reuse, by reuse identifier, with the makers registered for each identifier.
template <class T>
class ReusePool {
public:
    using Maker = std::function<std::shared_ptr<T>()>;

    void registerMaker(const std::string& identifier, Maker maker) { makers_[identifier] = std::move(maker); }
    bool isRegistered(const std::string& identifier) const { return makers_.count(identifier) > 0; }
    void put(const std::string& identifier, std::shared_ptr<T> item) { pool_[identifier].push_back(std::move(item)); }
    // A waiting view, else none.
    std::shared_ptr<T> take(const std::string& identifier) {
        auto it = pool_.find(identifier);
        if (it == pool_.end() || it->second.empty()) return nullptr;
        auto item = it->second.back();
        it->second.pop_back();
        return item;
    }
    // A waiting view, else a new one from the registered maker, else none.
    std::shared_ptr<T> takeOrMake(const std::string& identifier) {
        if (auto item = take(identifier)) return item;
        auto it = makers_.find(identifier);
        return it == makers_.end() ? nullptr : it->second();
    }
    std::size_t waiting(const std::string& identifier) const {
        auto it = pool_.find(identifier);
        return it == pool_.end() ? 0 : it->second.size();
    }

private:
    std::map<std::string, Maker> makers_;
    std::map<std::string, std::vector<std::shared_ptr<T>>> pool_;
};

}  // namespace platform::ui
