#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace platform {

// What the push SDK reports about the requests the application made: the request's name
// ("registerMiPush", "bindDeviceToken", "subscribe", "unsubscribe", "openAppNotify") and its data.
class PushSDKDelegate {
public:
    virtual ~PushSDKDelegate() = default;
    virtual void miPushRequestSuccWithSelector(const std::string& selector, const Value& data) {
        (void)selector; (void)data;
    }
    virtual void miPushRequestErrWithSelector(const std::string& selector, int error, const Value& data) {
        (void)selector; (void)error; (void)data;
    }
};

// Stand-in of the push-notification SDK. It records every request (registration with its
// application id and key, device-token binding, topic subscriptions, reports of notifications that
// opened the application), keeps the subscribed topics, and answers each request through the
// delegate on the main loop: successfully, unless a test made the service fail.
class PushSDK {
public:
    struct Call {
        std::string selector;
        std::string argument;  // the topic, the message identifier, the token as hexadecimal text
    };

    static void registerMiPush(std::weak_ptr<PushSDKDelegate> delegate, int notificationTypes, const std::string& appId,
                               const std::string& appKey);
    static void bindDeviceToken(const std::string& tokenBytes);
    static void subscribe(const std::string& topic);
    static void unsubscribe(const std::string& topic);
    static void openAppNotify(const std::string& messageId);

    static bool isRegistered();
    static int notificationTypes();
    static std::string appId();
    static std::string boundDeviceToken();  // as lower-case hexadecimal text
    static std::vector<std::string> subscribedTopics();
    static std::vector<Call> recordedCalls();

    // Tests: the service answers every later request with this error code (0: success again).
    static void setFailureForTesting(int errorCode);
    static void resetForTesting();
};

}  // namespace platform
