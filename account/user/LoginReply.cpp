/*
 * Turns a sign-in answer into a LoginReply and writes it to GlobalUserInfo together with the
 * identity held by the request. read comes first and yields nothing for an unusable answer, so
 * store works on checked values.
 */
#include "account/user/LoginReply.h"

#include "account/user/UserLogin.h"
#include "core/store/GlobalUserInfo.h"
#include "platform/foundation/DecimalText.h"

namespace {

// A text, or an integer as its decimal text; else empty.
std::string textOf(const platform::Value& info, const char* key) {
    auto it = info.find(key);
    if (it == info.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number_integer()) return std::to_string(it->get<long long>());
    return {};
}

// A non-negative integer, or decimal digits that fit one; else nothing.
std::optional<long long> decimalOf(const platform::Value& info, const char* key) {
    auto it = info.find(key);
    if (it == info.end()) return std::nullopt;
    if (it->is_number_unsigned() && it->get<unsigned long long>() <= 999999999999999999ULL)
        return static_cast<long long>(it->get<unsigned long long>());
    if (it->is_number_integer() && it->get<long long>() >= 0) return it->get<long long>();
    // Text has to pass the decimal parser; other types, such as a fraction or a boolean, give
    // nothing.
    if (it->is_string()) return platform::decimalValue(it->get<std::string>());
    return std::nullopt;
}

}  // namespace

std::optional<LoginReply> LoginReply::read(const platform::Value& info, bool needsLoginToken) {
    if (!info.is_object() || info.empty()) return std::nullopt;
    auto id = decimalOf(info, "id");
    if (!id) return std::nullopt;
    LoginReply reply;
    // The id is rebuilt from its number, so 42 and "42" are both kept as "42".
    reply.uid = std::to_string(*id);
    // Unlike the id, a missing or unreadable count does not reject the reply.
    reply.commentsCount = decimalOf(info, "discusscount").value_or(0);
    reply.rotateArgs = textOf(info, "rotateArgs");
    reply.loginToken = textOf(info, "logintoken");
    if (needsLoginToken && reply.loginToken.empty()) return std::nullopt;
    return reply;
}

bool LoginReply::store(const UserLogin& request, bool keepLoginToken) const {
    // The platform identity comes from the request and the rest from the reply. Request fields
    // that are unset are stored as empty texts.
    GlobalUserInfo::SignIn user;
    user.netUid = request.in_uid.value_or("");
    user.name = request.in_screen_name.value_or("");
    user.avatar = request.in_profile_image_url.value_or("");
    user.gender = request.in_gender.value_or("");
    user.accessToken = request.in_access_token();
    user.loginPlatform = request.in_platform.value_or("");
    user.uid = uid;
    user.commentsCount = commentsCount;
    user.rotateArgs = rotateArgs;
    // When the token is to be kept, the field is not assigned at all, which differs from assigning
    // an empty text.
    if (!keepLoginToken) user.loginToken = loginToken;
    return GlobalUserInfo::sharedInstance().signIn(user);
}
