#pragma once
// One delivery of a comic (a reader recommending one of its chapters): who, which chapter, when.
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

class DeliveryModel {
public:
    std::string name;        // "name": the user who delivered
    std::string partname;    // "partname": the delivered chapter's name
    std::string createtime;  // "createtime": the date in its first 10 characters, the time after it

    // A model from one reply entry (keys without a field are ignored; absent, null or non-text
    // values read as empty); nothing when the entry is not an object.
    static std::optional<DeliveryModel> modelWithDictionary(const platform::Value& entry);
    // The date part of `createtime`: its first 10 characters, or all of it when it is shorter.
    std::string dateText() const;
};
