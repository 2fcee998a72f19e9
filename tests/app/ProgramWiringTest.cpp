// The program entry's wiring: before it, start-up's services and the reader's download manager do
// nothing; after it, the application's own answer.
#include <gtest/gtest.h>

#include "account/user/UserScreens.h"
#include "app/CatalogueWiring.h"
#include "app/DownloadWiring.h"
#include "frame/StartupServices.h"
#include "library/download/DEradazManager.h"
#include "library/download/DEradazStartupDownloads.h"
#include "reader/state/ReaderDownloadManager.h"
#include "tests/support/TestEnvironment.h"

namespace {

// The registrations are static and outlive a single test, so the fixture undoes them after each
// one; otherwise a later test in the same process would start already wired.
class ProgramWiringTest : public testsupport::PlatformTest {
protected:
    void TearDown() override {
        StartupServices::resetForTesting();
        ReaderDownloadManager::registerInstance(nullptr);
        DEradazManager::resetForTesting();
        PlatformTest::TearDown();
    }
};

TEST_F(ProgramWiringTest, TheEntryRegistersTheRealServicesInPlaceOfTheOnesThatDoNothing) {
    // Clears whatever an earlier test may have registered, so the answers taken next are the ones
    // from before the wiring.
    StartupServices::resetForTesting();
    ReaderDownloadManager::registerInstance(nullptr);
    // Kept in locals because the wiring changes what these same calls return, and the checks at
    // the end compare the two.
    const auto noDownloads = StartupServices::downloads();
    const auto noUpdateCheck = StartupServices::updateCheck();
    const auto noGuestLogin = StartupServices::guestLogin();
    const auto noManager = ReaderDownloadManager::getInstance();
    // Before the wiring nothing waits and nothing is checked.
    EXPECT_EQ(noDownloads->downloadingPageCount(), 0u);
    EXPECT_EQ(noUpdateCheck->queryNeedUpdateBooks(), platform::Value::array());
    EXPECT_NE(noManager, DEradazManager::sharedPointer());

    wireCatalogue();
    wireDownloads();
    registerUserScreens();
    // The cast gives null for any other class, so this checks the type of the registered service.
    EXPECT_TRUE(std::dynamic_pointer_cast<DEradazStartupDownloads>(StartupServices::downloads()));
    // Here only a change of object is checked, not which class replaced it.
    EXPECT_NE(StartupServices::updateCheck(), noUpdateCheck);
    EXPECT_NE(StartupServices::guestLogin(), noGuestLogin);
    // Identity matters: the reader must get the one shared manager, not another of the same class.
    EXPECT_EQ(ReaderDownloadManager::getInstance(), DEradazManager::sharedPointer());
}

}  // namespace
