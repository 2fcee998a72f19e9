#pragma once
// NetObj: the base of request records, whose caller fills the fields one by one before building
// the request's parameter dictionary from them. `netObj` makes a new, empty record of the class:
//
//     class UserLogin : public NetObj<UserLogin> { public: std::string netUid; ... };
//     auto login = UserLogin::netObj();
#include <memory>

template <class Derived>
class NetObj {
public:
    virtual ~NetObj() = default;
    static std::shared_ptr<Derived> netObj() { return std::make_shared<Derived>(); }

protected:
    NetObj() = default;
    NetObj(const NetObj&) = default;
    NetObj& operator=(const NetObj&) = default;
};
