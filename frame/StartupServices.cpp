#include "frame/StartupServices.h"

namespace {

// What answers before a part registers its own: nothing waits, nothing is checked, nobody signs in.
class NoStartupDownloads : public StartupDownloads {
public:
    std::size_t downloadingPageCount() override { return 0; }
    void startAllUnfinishedTasks() override {}
};

class NoStartupUpdateCheck : public StartupUpdateCheck {
public:
    platform::Value queryNeedUpdateBooks() override { return platform::Value::array(); }
    void updateComicInfoWithBooks(const platform::Value&) override {}
};

class NoStartupGuestLogin : public StartupGuestLogin {
public:
    void autoLogin() override {}
};

struct Registered {
    std::shared_ptr<StartupDownloads> downloads = std::make_shared<NoStartupDownloads>();
    std::shared_ptr<StartupUpdateCheck> updateCheck = std::make_shared<NoStartupUpdateCheck>();
    std::shared_ptr<StartupGuestLogin> guestLogin = std::make_shared<NoStartupGuestLogin>();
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
