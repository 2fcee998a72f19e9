/*
 * Simulates the push service in memory: requests update one mutex-guarded state, are appended to
 * the call log and are answered through the delegate. The answer is queued on the main loop, so
 * delegate code runs after the request rather than inside it. Registration supplies the delegate;
 * requests made before it are still recorded, but their answers reach nobody.
 */
#include "platform/sdk/PushSDK.h"

#include <algorithm>
#include <mutex>

#include "platform/runtime/MainLoop.h"

namespace platform {
namespace {

struct PushState {
    std::mutex mutex;
    std::weak_ptr<PushSDKDelegate> delegate;
    bool registered = false;
    int types = 0;
    std::string appId;
    std::string appKey;  // kept in memory only
    std::string token;
    std::vector<std::string> topics;
    std::vector<PushSDK::Call> calls;
    // Error code for requests made from now on; 0 means success.
    int failure = 0;
};

PushState& pushState() {
    static PushState s;
    return s;
}

// Writes two digits per byte, high half first: the byte 0x4F becomes "4f". Iterating as unsigned
// char keeps bytes from 0x80 up from turning into negative indexes into the digit table.
std::string hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Records the call and answers it through the delegate on the main loop. Caller holds the mutex.
void answerLocked(PushState& s, const std::string& selector, const std::string& argument, Value data) {
    s.calls.push_back({selector, argument});
    // Delegate and failure code are copied now, so a later registration or change of code does not
    // alter an answer already queued. The weak pointer does not keep the delegate alive; if it is
    // gone when the task runs, the answer is dropped.
    std::weak_ptr<PushSDKDelegate> delegate = s.delegate;
    int failure = s.failure;
    MainLoop::instance().post([delegate, selector, failure, data = std::move(data)] {
        auto d = delegate.lock();
        if (!d) return;
        if (failure) d->miPushRequestErrWithSelector(selector, failure, data);
        else d->miPushRequestSuccWithSelector(selector, data);
    });
}

}  // namespace

void PushSDK::registerMiPush(std::weak_ptr<PushSDKDelegate> delegate, int notificationTypes, const std::string& appId,
                             const std::string& appKey) {
    auto& s = pushState();
    std::lock_guard lock(s.mutex);
    // Stored before answering, because answerLocked takes the delegate from the state; the new
    // delegate thus receives the answer to its own registration.
    s.delegate = std::move(delegate);
    s.registered = true;
    s.types = notificationTypes;
    s.appId = appId;
    s.appKey = appKey;
    answerLocked(s, "registerMiPush", {}, Value::object());
}

void PushSDK::bindDeviceToken(const std::string& tokenBytes) {
    auto& s = pushState();
    std::lock_guard lock(s.mutex);
    s.token = hex(tokenBytes);
    answerLocked(s, "bindDeviceToken", s.token, Value::object());
}

void PushSDK::subscribe(const std::string& topic) {
    auto& s = pushState();
    std::lock_guard lock(s.mutex);
    // A failing service leaves the list unchanged, and a topic already present is not added twice.
    // Both cases are still logged and answered.
    if (!s.failure && std::find(s.topics.begin(), s.topics.end(), topic) == s.topics.end()) s.topics.push_back(topic);
    answerLocked(s, "subscribe", topic, Value{{"topic", topic}});
}

void PushSDK::unsubscribe(const std::string& topic) {
    auto& s = pushState();
    std::lock_guard lock(s.mutex);
    // Removing a topic that was never subscribed changes nothing and is answered as a success,
    // unless a failure code is set.
    if (!s.failure) s.topics.erase(std::remove(s.topics.begin(), s.topics.end(), topic), s.topics.end());
    answerLocked(s, "unsubscribe", topic, Value{{"topic", topic}});
}

void PushSDK::openAppNotify(const std::string& messageId) {
    auto& s = pushState();
    std::lock_guard lock(s.mutex);
    answerLocked(s, "openAppNotify", messageId, Value{{"messageId", messageId}});
}

bool PushSDK::isRegistered() {
    auto& s = pushState();
    std::lock_guard lock(s.mutex);
    return s.registered;
}

int PushSDK::notificationTypes() {
    auto& s = pushState();
    std::lock_guard lock(s.mutex);
    return s.types;
}

std::string PushSDK::appId() {
    auto& s = pushState();
    std::lock_guard lock(s.mutex);
    return s.appId;
}

std::string PushSDK::boundDeviceToken() {
    auto& s = pushState();
    std::lock_guard lock(s.mutex);
    return s.token;
}

std::vector<std::string> PushSDK::subscribedTopics() {
    auto& s = pushState();
    std::lock_guard lock(s.mutex);
    return s.topics;
}

std::vector<PushSDK::Call> PushSDK::recordedCalls() {
    auto& s = pushState();
    std::lock_guard lock(s.mutex);
    return s.calls;
}

void PushSDK::setFailureForTesting(int errorCode) {
    auto& s = pushState();
    std::lock_guard lock(s.mutex);
    s.failure = errorCode;
}

// Clears the state only; answers already queued carry their own delegate and code and are still
// delivered.
void PushSDK::resetForTesting() {
    auto& s = pushState();
    std::lock_guard lock(s.mutex);
    s.delegate.reset();
    s.registered = false;
    s.types = 0;
    s.appId.clear();
    s.appKey.clear();
    s.token.clear();
    s.topics.clear();
    s.calls.clear();
    s.failure = 0;
}

}  // namespace platform
