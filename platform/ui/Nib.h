#pragma once
#include <functional>
#include <typeinfo>
#include <memory>
#include <string>

namespace platform::ui {

class View;

// Interface descriptions of views, by name. On the headless platform an interface description is a
// builder registered under the name of the view class it describes; instantiating a name builds the
// view (its first top-level object) afresh each time.
class Nib {
public:
    using Builder = std::function<std::shared_ptr<View>()>;

    static void registerNib(const std::string& name, Builder builder);
    static void unregisterNib(const std::string& name);
    static bool exists(const std::string& name);
    // The view the description named `name` builds, or none when there is no such description.
    static std::shared_ptr<View> instantiate(const std::string& name);

    // Registers a builder from a static object: `static platform::ui::Nib::Registrar r("Cell", [] {...});`
    struct Registrar {
        Registrar(const std::string& name, Builder builder) { registerNib(name, std::move(builder)); }
    };
};

// The class name of T without namespaces or template arguments ("ComicPartsView").
std::string unqualifiedTypeName(const char* mangledName);
template <class T>
std::string classNameOf() {
    return unqualifiedTypeName(typeid(T).name());
}

}  // namespace platform::ui
