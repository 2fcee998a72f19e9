/*
 * Keeps a process-wide table of view builders by name, each access under one mutex, and reduces
 * mangled type names to bare class names.
 */
#include "platform/ui/Nib.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/foundation/Log.h"
#include "platform/ui/View.h"

namespace platform::ui {
namespace {

std::mutex& nibMutex() {
    static std::mutex m;
    return m;
}

std::map<std::string, Nib::Builder>& nibs() {
    static std::map<std::string, Nib::Builder> m;
    return m;
}

}  // namespace

void Nib::registerNib(const std::string& name, Builder builder) {
    std::lock_guard<std::mutex> lock(nibMutex());
    // A second registration under the same name replaces the first builder.
    nibs()[name] = std::move(builder);
}

void Nib::unregisterNib(const std::string& name) {
    std::lock_guard<std::mutex> lock(nibMutex());
    nibs().erase(name);
}

bool Nib::exists(const std::string& name) {
    std::lock_guard<std::mutex> lock(nibMutex());
    return nibs().count(name) > 0;
}

std::shared_ptr<View> Nib::instantiate(const std::string& name) {
    // The builder is copied under the lock and run after its release, because it may itself
    // instantiate or register a nib and the mutex is not recursive.
    Builder builder;
    {
        std::lock_guard<std::mutex> lock(nibMutex());
        auto it = nibs().find(name);
        if (it != nibs().end()) builder = it->second;
    }
    if (!builder) {
        platform::Log::line("Could not load the interface description named " + name);
        return nullptr;
    }
    return builder();
}

std::string unqualifiedTypeName(const char* mangled) {
    int status = 0;
    char* raw = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = (status == 0 && raw) ? raw : mangled;
    std::free(raw);
    // Template arguments go first, since they may contain "::": "a::Box<b::C>" becomes "a::Box",
    // then "Box".
    auto angle = name.find('<');
    if (angle != std::string::npos) name.erase(angle);
    auto colon = name.rfind("::");
    if (colon != std::string::npos) name.erase(0, colon + 2);
    return name;
}

}  // namespace platform::ui
