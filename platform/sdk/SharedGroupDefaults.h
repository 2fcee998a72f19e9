#pragma once
// The defaults an application shares with its extensions (the Home-screen widget) through an
// application group: a property-list file of the group's container inside the home folder,
// written atomically with owner-only permissions when synchronised. Main thread or any one thread
// at a time per instance; each instance reads the file when it is made.
#include <filesystem>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace platform {

class SharedGroupDefaults {
public:
    // A group name is a reverse-domain identifier ("group.com.example.app"): letters, digits and
    // ".", "-", "_" only. Another name gives defaults that hold nothing and write nothing.
    explicit SharedGroupDefaults(const std::string& suiteName);

    bool isValid() const { return valid_; }
    const std::string& suiteName() const { return suite_; }
    std::optional<Value> objectForKey(const std::string& key) const;
    void setObject(const Value& value, const std::string& key);
    void removeObjectForKey(const std::string& key);
    // Writes the file; true when the file holds every value.
    [[nodiscard]] bool synchronize();

    // The file of a group's defaults (under Shared/AppGroup/<group>/Library/Preferences in the home
    // folder), or nothing for a name that is not a group identifier.
    static std::optional<std::filesystem::path> fileForGroup(const std::string& suiteName);

private:
    std::string suite_;
    bool valid_ = false;
    Value values_ = Value::object();
};

}  // namespace platform
