#pragma once
// The interface descriptions of the community's views: each is a builder, registered once under
// the class's name, that makes the view and wakes it (`awakeFromNib`) as loading a description does.
#include <memory>

#include "core/util/UIViewCO.h"
#include "platform/ui/Nib.h"

template <class T>
std::shared_ptr<T> createCommunityViewWithXib() {
    const std::string name = platform::ui::classNameOf<T>();
    if (!platform::ui::Nib::exists(name)) {
        platform::ui::Nib::registerNib(name, [] {
            auto view = std::make_shared<T>();
            view->awakeFromNib();
            return std::static_pointer_cast<platform::ui::View>(view);
        });
    }
    return createWithXib<T>();
}
