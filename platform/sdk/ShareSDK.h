#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace platform::ui {
class View;
class ViewController;
}  // namespace platform::ui

namespace platform {

// The look delegate of the sharing SDK's own screens (authorisation and edit screens): told before
// one of them appears, with the platform type it is about.
class ShareViewDelegate {
public:
    virtual ~ShareViewDelegate() = default;
    virtual void viewOnWillDisplay(platform::ui::ViewController& viewController, int shareType) = 0;
};

// A picture handed to the SDK, already encoded by its JPEG or PNG wrapper.
struct ShareImage {
    enum class Kind { None, JPEG, PNG };
    Kind kind = Kind::None;
    double quality = 1.0;  // the JPEG quality asked for (1.0 for PNG)
    std::string bytes;     // the encoded picture
};

// What is shared.
struct ShareContent {
    std::string content;
    std::string defaultContent;
    ShareImage image;
    std::string title;
    std::string url;
    std::string description;
    int mediaType = 0;  // the SDK's media types: 1 image, 2 news (text, picture and link)
};

// The authorisation options of a share.
struct ShareAuthOptions {
    bool autoAuth = true;
    bool allowCallback = false;
    std::vector<std::string> scopes;
    bool powerByHidden = false;
    std::vector<std::string> followAccounts;
    int authViewStyle = 0;
    std::weak_ptr<ShareViewDelegate> viewDelegate;
    bool hasAuthManagerViewDelegate = false;
};

// The options of the share sheet.
struct ShareOptions {
    std::string title;
    std::vector<int> oneKeyShareList;  // the SDK's default one-key list when empty
    bool qqButtonHidden = false;
    bool wxSessionButtonHidden = false;
    bool wxTimelineButtonHidden = false;
    bool showKeyboardOnAppear = true;
    std::weak_ptr<ShareViewDelegate> shareViewDelegate;
    bool hasFriendsViewDelegate = false;
    bool hasPicViewerViewDelegate = false;
};

// Where the sheet shows on a tablet: a popover pointing at a rectangle of the anchor view.
struct ShareContainer {
    enum class Arrow { Any, Up, Down, Left, Right };
    std::weak_ptr<platform::ui::View> anchorView;
    double x = 0, y = 0, width = 0, height = 0;
    Arrow arrow = Arrow::Any;
};

// Stand-in of the social sharing and login SDK. It records what the application asked of it, so
// that tests and the program entry can look, and answers from configuration: a share is answered
// when `answerShare` is called (a person's choice in the sheet), URL hand-offs by the callback
// schemes of the connected platforms.
class ShareSDK {
public:
    // Platform types as the SDK numbers them.
    static constexpr int kTypeSinaWeibo = 1;
    static constexpr int kTypeQQ = 6;  // the SDK's number 6 is the QZone connector
    static constexpr int kTypeQZone = 6;
    static constexpr int kTypeWeChatSession = 22;
    static constexpr int kTypeWeChatTimeline = 23;
    static constexpr int kTypeQQFriend = 24;
    static constexpr int kTypeAny = 99;  // every platform

    // Response states of a share.
    static constexpr int kStateBegan = 0;
    static constexpr int kStateSuccess = 1;
    static constexpr int kStateFail = 2;
    static constexpr int kStateCancel = 3;

    struct Error {
        int code = 0;
        std::string description;
    };
    // (platform type, state, the platform's status, error or nothing, end of the share).
    using ShareResult = std::function<void(int platformType, int state, const Value& statusInfo,
                                           const std::optional<Error>& error, bool end)>;

    struct ShareRequest {
        ShareContainer container;
        std::vector<int> shareList;
        ShareContent content;
        bool statusBarTips = false;
        ShareAuthOptions authOptions;
        ShareOptions shareOptions;
    };

    struct Connection {
        int platformType = 0;
        std::string appKey;     // the platform's application key or id
        std::string appSecret;  // kept in memory only, never written or logged
        std::string redirectUri;
    };

    // Forgets the stored authorisation of a platform type (kTypeAny: of every platform).
    static void cancelAuthorize(int platformType);
    // The platform types whose authorisation the application cancelled, in order.
    static std::vector<int> cancelledPlatforms();

    // --- registration and platform connectors ---
    static void registerApp(const std::string& appKey);
    static std::string registeredAppKey();
    static void connectSinaWeibo(const std::string& appKey, const std::string& appSecret, const std::string& redirectUri);
    static void connectQZone(const std::string& appKey, const std::string& appSecret);
    static void connectQQ(const std::string& appKey);
    static void connectWeChatSession(const std::string& appId, const std::string& appSecret);
    static void connectWeChatTimeline(const std::string& appId, const std::string& appSecret);
    static void setAllowExchangeDataEnabled(bool enabled);
    static bool isExchangeDataEnabled();
    static std::vector<Connection> connections();

    // --- URL hand-off ---
    // Answers whether the URL is a callback of a connected platform: its scheme is "wb" + the Weibo
    // key, "tencent" + the QQ key, "QQ" + the QQ key in upper-case hexadecimal, or the WeChat id.
    static bool handleOpenURL(const std::string& url, const std::string& sourceApplication, const Value& annotation);
    static std::vector<std::string> handedURLs();

    // --- the share sheet ---
    // Shows the sheet; the result callback is called on the main loop when `answerShare` is called.
    static void showShareActionSheet(ShareRequest request, ShareResult result);
    // How the sheet shows on screen: called on the main loop with each request shown. The program
    // entry sets one; without it (tests) a request is only recorded.
    using SharePresenter = std::function<void(const ShareRequest& request)>;
    static void setSharePresenter(SharePresenter presenter);
    static std::vector<ShareRequest> shareRequests();
    // The person's answer to the last sheet on show (tests and the program entry): false when no
    // sheet is waiting. The sheet closes with the answer.
    static bool answerShare(int platformType, int state, std::optional<Error> error = std::nullopt);

    // --- login through a platform account ---
    // The platform user an authorisation hands over.
    struct PlatformUser {
        std::string uid;
        std::string nickname;
        int gender = 2;  // 0 male, 1 female, 2 unknown
        std::string profileImage;
        Value rawData = Value::object();  // the platform's own user dictionary
    };
    // (success, the user on success, the error on failure); called on the main loop.
    using UserInfoResult =
        std::function<void(bool success, const std::optional<PlatformUser>& user, const std::optional<Error>& error)>;
    // The person's answer when a platform asks to authorise: sign in as an account, cancel, refuse.
    struct AuthorizeAnswer {
        enum class Kind { Account, Cancel, Refuse };
        Kind kind = Kind::Cancel;
        std::string account;
    };
    static constexpr int kErrorCancelled = -1;
    static constexpr int kErrorRefused = -2;
    static constexpr int kErrorFailed = -3;
    // An authorisation reply larger than this fails, as the API client's replies do.
    static constexpr std::size_t kMaxReplyBytes = 8u * 1024u * 1024u;

    // The platform user of a type: answered from memory while the platform is authorised, else
    // authorised first. Authorisation asks the authorisation service (`setAuthorizeUrl`) with the
    // account the configured answer names; without an account, or when the service fails, the
    // result is a failure. Call on the main loop.
    static void getUserInfo(int platformType, UserInfoResult result);
    // The token of the platform's stored authorisation, or nothing when it is not authorised.
    static std::optional<std::string> credential(int platformType);
    // Configuration (tests and the program entry): the address authorisations go to, and the
    // answer a person gives on a platform (default: cancel).
    static void setAuthorizeUrl(const std::string& url);
    static void setAuthorizeAnswer(int platformType, AuthorizeAnswer answer);

    static void resetForTesting();
};

}  // namespace platform
