#include "frame/StartupServices.h"

namespace {
struct Registered {
    std::shared_ptr<StartupDownloads> downloads = std::make_shared<RecordingStartupDownloads>();
    std::shared_ptr<StartupUpdateCheck> updateCheck = std::make_shared<RecordingStartupUpdateCheck>();
    std::shared_ptr<StartupGuestLogin> guestLogin = std::make_shared<RecordingStartupGuestLogin>();
};
Registered& registered() {
    static Registered r;
    return r;
}
}  // namespace

void StartupServices::setDownloads(std::shared_ptr<StartupDownloads> d) {
    if (d) registered().downloads = std::move(d);
}
void StartupServices::setUpdateCheck(std::shared_ptr<StartupUpdateCheck> c) {
    if (c) registered().updateCheck = std::move(c);
}
void StartupServices::setGuestLogin(std::shared_ptr<StartupGuestLogin> l) {
    if (l) registered().guestLogin = std::move(l);
}
std::shared_ptr<StartupDownloads> StartupServices::downloads() { return registered().downloads; }
std::shared_ptr<StartupUpdateCheck> StartupServices::updateCheck() { return registered().updateCheck; }
std::shared_ptr<StartupGuestLogin> StartupServices::guestLogin() { return registered().guestLogin; }
void StartupServices::resetForTesting() { registered() = Registered{}; }
