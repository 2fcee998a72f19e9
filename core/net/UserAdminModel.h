#pragma once
// One moderation right of the signed-in user, built from one "getrolefunction" reply element with
// initWithJsonExcludeKeyWord. Rights are matched by `functiontype` alone.
#include <string>

#include "core/util/BaseObject.h"

class UserAdminModel : public Record<UserAdminModel> {
public:
    static constexpr const char* kClassName = "UserAdminModel";

    // Values of `functiontype`.
    static constexpr long long kFunctionBoutique = 1;
    static constexpr long long kFunctionPin = 2;
    static constexpr long long kFunctionDelete = 3;

    std::string functionno;
    long long roleid = 0;
    long long functionid = 0;
    long long functiontype = 0;         // 1 mark as boutique, 2 pin, 3 delete
    Value name;                         // as the server sends it
    long long communitysectionid = 0;   // the circle the right names (never compared)
    long long communityid = 0;          // the community kind the right names (never compared)

    static void declareFields(Fields<UserAdminModel>& f) {
        f("functionno", &UserAdminModel::functionno)
         ("roleid", &UserAdminModel::roleid)
         ("functionid", &UserAdminModel::functionid)
         ("functiontype", &UserAdminModel::functiontype)
         ("name", &UserAdminModel::name)
         ("communitysectionid", &UserAdminModel::communitysectionid)
         ("communityid", &UserAdminModel::communityid);
    }
};
