/*
 * Reuses the sign-in request, overwriting the "islogout" its base constructor set.
 */
#include "account/user/UserLogout.h"

UserLogout::UserLogout() {
    in_islogout = "0";
    copySignedInUser();
}
