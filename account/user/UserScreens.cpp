/*
 * Connects V3LoginVC to the frame and the network layer through callbacks: the registry builds a
 * new login screen per call and ignores the parameters, while guest sign-in and token renewal go
 * straight to its static methods, needing no screen.
 */
#include "account/user/UserScreens.h"

#include "account/user/V3LoginVC.h"
#include "core/net/EncryptionManager.h"
#include "frame/ScreenRegistry.h"
#include "frame/StartupServices.h"

namespace {

class GuestLogin : public StartupGuestLogin {
public:
    void autoLogin() override { V3LoginVC::autoLogin(); }
};

}  // namespace

void registerUserScreens() {
    ScreenRegistry::registerScreen(ScreenKind::Login, [](const platform::Value&) -> std::shared_ptr<platform::ui::ViewController> {
        return std::make_shared<V3LoginVC>();
    });
    StartupServices::setGuestLogin(std::make_shared<GuestLogin>());
    EncryptionManager::setTokenRenewedHandler(V3LoginVC::signInAgain);
}
