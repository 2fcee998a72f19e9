/*
 * Keeps one user record in memory in step with the settings store. sharedInstance fills the record
 * through getUserInfo, and does so again when the home folder's generation changes. Two locks
 * split the work: the slot's mutex guards the decision to load, while mutex_ guards the text
 * fields and the login flag. Single setters change memory first and then the store, but signIn and
 * both logout forms change the store first and touch memory only once that write has succeeded.
 * The post count has no field in memory, so it is read from the store on each call.
 */
#include "core/store/GlobalUserInfo.h"

#include "core/util/ValuePath.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/sdk/ShareSDK.h"

namespace {

// Load state of the shared record, kept apart from the record's own fields. The loaded flag is
// needed beside the generation because the initial 0 could equal a real generation and would then
// pass for a finished load.
struct InstanceSlot {
    std::mutex mutex;
    bool loaded = false;
    unsigned generation = 0;
};

InstanceSlot& instanceSlot() {
    static InstanceSlot instance;
    return instance;
}

// A missing key gives nothing, which setText later turns into the empty text.
std::optional<std::string> storedText(const char* key) {
    auto value = platform::UserDefaults::standard().objectForKey(key);
    if (!value) return std::nullopt;
    return textOfValue(*value);
}

}  // namespace

GlobalUserInfo::GlobalUserInfo() = default;

GlobalUserInfo& GlobalUserInfo::sharedInstance() {
    static GlobalUserInfo instance;
    auto& s = instanceSlot();
    std::lock_guard lock(s.mutex);
    // Taken before the load and remembered as the loaded one, so a home folder change during the
    // load is noticed by the next call.
    unsigned generation = platform::HomeFolder::generation();
    if (!s.loaded || s.generation != generation) {
        s.loaded = true;
        s.generation = generation;
        // Runs with the slot's mutex held, so other callers wait for a complete record. Nothing
        // called from getUserInfo may call sharedInstance, since this mutex is not recursive.
        instance.getUserInfo();
    }
    return instance;
}

void GlobalUserInfo::resetForTesting() {
    auto& s = instanceSlot();
    {
        // The lock must end with this block, because sharedInstance takes the same mutex again.
        std::lock_guard lock(s.mutex);
        s.loaded = false;
    }
    sharedInstance();
}

void GlobalUserInfo::getUserInfo() {
    setAccessToken(storedText(kUserLoginInfo_AccessToken));
    setUid(storedText(kUserLogInfo_UserId));
    setGender(storedText(kUserLoginInfo_Gender));
    setName(storedText(kUserLogInfo_Name));
    setAvatar(storedText(kUserLoginInfo_Avatar));
    setLoginPlatform(storedText(kUserLoginInfo_Platform));
    setRotateArgs(storedText(KUserLogInfo_RotateArgs));
    setNetUid(storedText(kUserLogInfo_NetUid));
    setLoginToken(storedText(kUserLogInfo_LoginToken));
    // Must follow setUid, as the flag is derived from the uid just loaded: a stored "42" gives
    // true, a missing or empty one false. The setters themselves leave the flag alone, so a later
    // setUid does not change it.
    setIsLogin(!uid().empty());
}

bool GlobalUserInfo::isLogin() const {
    std::lock_guard lock(mutex_);
    return isLogin_;
}

void GlobalUserInfo::setIsLogin(bool isLogin) {
    std::lock_guard lock(mutex_);
    isLogin_ = isLogin;
}

// The field comes in by reference and is copied only under the lock, so a getter returns a whole
// text even while another thread replaces it. Callers must not already hold mutex_.
std::string GlobalUserInfo::read(const std::string& field) const {
    std::lock_guard lock(mutex_);
    return field;
}

void GlobalUserInfo::setText(std::string& field, const char* key, std::optional<std::string> value) {
    std::string text = value ? std::move(*value) : std::string();
    {
        std::lock_guard lock(mutex_);
        // Copied rather than moved, since the same text is written to the store below. The lock
        // covers only this assignment, so getters do not wait for the store.
        field = text;
    }
    // The load writes back what it read (a missing key as the empty text), so memory and the file
    // agree whether or not this write is kept; a sign-in and a sign-out go through signIn and
    // logout, which answer.
    (void)platform::UserDefaults::standard().setObject(key, platform::Value(text));
}

std::string GlobalUserInfo::uid() const { return read(uid_); }
std::string GlobalUserInfo::netUid() const { return read(netUid_); }
std::string GlobalUserInfo::name() const { return read(name_); }
std::string GlobalUserInfo::avatar() const { return read(avatar_); }
std::string GlobalUserInfo::gender() const { return read(gender_); }
std::string GlobalUserInfo::accessToken() const { return read(accessToken_); }
std::string GlobalUserInfo::loginPlatform() const { return read(loginPlatform_); }
std::string GlobalUserInfo::rotateArgs() const { return read(rotateArgs_); }
std::string GlobalUserInfo::loginToken() const { return read(loginToken_); }

void GlobalUserInfo::setUid(std::optional<std::string> v) { setText(uid_, kUserLogInfo_UserId, std::move(v)); }
void GlobalUserInfo::setNetUid(std::optional<std::string> v) { setText(netUid_, kUserLogInfo_NetUid, std::move(v)); }
void GlobalUserInfo::setName(std::optional<std::string> v) { setText(name_, kUserLogInfo_Name, std::move(v)); }
void GlobalUserInfo::setAvatar(std::optional<std::string> v) { setText(avatar_, kUserLoginInfo_Avatar, std::move(v)); }
void GlobalUserInfo::setGender(std::optional<std::string> v) { setText(gender_, kUserLoginInfo_Gender, std::move(v)); }
void GlobalUserInfo::setAccessToken(std::optional<std::string> v) {
    setText(accessToken_, kUserLoginInfo_AccessToken, std::move(v));
}
void GlobalUserInfo::setLoginPlatform(std::optional<std::string> v) {
    setText(loginPlatform_, kUserLoginInfo_Platform, std::move(v));
}
void GlobalUserInfo::setRotateArgs(std::optional<std::string> v) { setText(rotateArgs_, KUserLogInfo_RotateArgs, std::move(v)); }
void GlobalUserInfo::setLoginToken(std::optional<std::string> v) { setText(loginToken_, kUserLogInfo_LoginToken, std::move(v)); }

long long GlobalUserInfo::commentsCount() const {
    long long count = platform::UserDefaults::standard().integerForKey(kUserLogInfo_CommentsCount);
    // A stored -3 reads as 0; the store itself is not corrected.
    return count < 0 ? 0 : count;
}

void GlobalUserInfo::setCommentsCount(long long commentsCount) {
    // Read back from the file each time (commentsCount): a count not kept is never shown as kept.
    (void)platform::UserDefaults::standard().setObject(kUserLogInfo_CommentsCount, platform::Value(commentsCount));
}

// Builds one change set, stores it, then copies the same values into memory under a single lock,
// so no getter sees a half-replaced field. The failure return comes before the first assignment,
// which leaves the previous user intact.
bool GlobalUserInfo::signIn(const SignIn& user) {
    platform::Value changes = {{kUserLogInfo_NetUid, user.netUid},
                               {kUserLogInfo_Name, user.name},
                               {kUserLoginInfo_Avatar, user.avatar},
                               {kUserLoginInfo_Gender, user.gender},
                               {kUserLoginInfo_AccessToken, user.accessToken},
                               {kUserLoginInfo_Platform, user.loginPlatform},
                               {kUserLogInfo_UserId, user.uid},
                               {kUserLogInfo_CommentsCount, user.commentsCount},
                               {KUserLogInfo_RotateArgs, user.rotateArgs}};
    // Without a token the key stays out of the change set, and the matching test below leaves the
    // field in memory alone too, so both keep the earlier token.
    if (user.loginToken) changes[kUserLogInfo_LoginToken] = *user.loginToken;
    if (!platform::UserDefaults::standard().setObjects(changes)) return false;
    std::lock_guard lock(mutex_);
    isLogin_ = true;
    netUid_ = user.netUid;
    name_ = user.name;
    avatar_ = user.avatar;
    gender_ = user.gender;
    accessToken_ = user.accessToken;
    loginPlatform_ = user.loginPlatform;
    uid_ = user.uid;
    rotateArgs_ = user.rotateArgs;
    if (user.loginToken) loginToken_ = *user.loginToken;
    return true;
}

namespace {

// Every stored user key emptied, the post count 0.
platform::Value signedOut() {
    // Keys are emptied rather than removed. The empty uid is what makes the next load set isLogin
    // to false.
    const platform::Value empty = platform::Value(std::string());
    return {{GlobalUserInfo::kUserLogInfo_UserId, empty},        {GlobalUserInfo::kUserLogInfo_NetUid, empty},
            {GlobalUserInfo::kUserLogInfo_Name, empty},          {GlobalUserInfo::kUserLoginInfo_Avatar, empty},
            {GlobalUserInfo::kUserLoginInfo_Gender, empty},      {GlobalUserInfo::kUserLoginInfo_AccessToken, empty},
            {GlobalUserInfo::kUserLoginInfo_Platform, empty},    {GlobalUserInfo::kUserLogInfo_CommentsCount, 0},
            {GlobalUserInfo::KUserLogInfo_RotateArgs, empty},    {GlobalUserInfo::kUserLogInfo_LoginToken, empty}};
}

}  // namespace

bool GlobalUserInfo::logout() {
    // One write: a sign-out cut short by a full disk never leaves a half-forgotten user to the
    // next start.
    if (!platform::UserDefaults::standard().setObjects(signedOut())) return false;
    // Only after the store has accepted the change, since the authorisations cancelled here are
    // not restored by a failure return.
    forget();
    return true;
}

// Memory is untouched at this stage: the user still counts as signed in until the prepared change
// is passed to logout and committed.
std::unique_ptr<platform::PreparedSettingsChange> GlobalUserInfo::prepareLogout() {
    return platform::UserDefaults::standard().prepareObjects(signedOut());
}

bool GlobalUserInfo::logout(platform::PreparedSettingsChange& prepared) {
    if (!prepared.commit()) return false;
    forget();
    return true;
}

void GlobalUserInfo::forget() {
    // Called before mutex_ is taken, so the record is not locked while the SDK runs.
    platform::ShareSDK::cancelAuthorize(platform::ShareSDK::kTypeAny);
    std::lock_guard lock(mutex_);
    isLogin_ = false;
    // Clearing gives the same empty texts that signedOut stores, so memory matches what the next
    // load would read.
    for (std::string* field : {&uid_, &netUid_, &name_, &avatar_, &gender_, &accessToken_, &loginPlatform_, &rotateArgs_,
                               &loginToken_})
        field->clear();
}
