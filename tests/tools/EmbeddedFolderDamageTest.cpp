// The comic reader on a home whose embedded server's folder was damaged by hand: a stored account
// key that is no number, a journal of pictures emptied, a kept topic whose time is a number, and a
// feedback line of 100 MB. The program starts (and ends as its script ends), names each file and
// line it passed over, removes no picture, and the general circle's topics show; a second run says
// the same.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/support/ProgramRun.h"
#include "tests/support/TestEnvironment.h"
#include "tests/tools/StandInChannel.h"
#include "tools/apiserver/AccountStore.h"
#include "tools/apiserver/ApiServer.h"
#include "tools/apiserver/JpegWriter.h"
#include "tests/app/LaunchScripts.h"
#include "tools/apiserver/PagePainter.h"
#include "tools/apiserver/PictureUploads.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using testsupport::ProgramRun;

using apptest::kFirstLaunch;

// Then (the launch advertisement skipped on a later launch) the general circle's topics from the
// find tab.
const std::string kOpenGeneralCircle = R"(timeout 60
await 专题推荐
timeout 20
tap 搜索
settle
await 综合讨论圈
tap 综合讨论圈
settle
await 今天的更新太燃了
)";

void appendLine(const fs::path& file, const std::string& line) {
    std::ofstream(file, std::ios::app | std::ios::binary) << line << "\n";
}

TEST(EmbeddedFolderDamage, TheProgramStartsNamesWhatItPassedOverAndKeepsThePictures) {
    testsupport::TempDir home, scripts;
    const fs::path server = home.path() / "EmbeddedServer";
    std::vector<std::string> pictures;
    {
        auto filled = toolstest::standInOn(server);
        toolstest::StandInChannel client(*filled);
        auto channel = client.exchange("EMBEDDED-DAMAGE-DEVICE");
        auto login = client.sealed(channel, "userlogin",
                                   Json{{"islogout", "1"}, {"uid", "embedded-guest"}, {"screen_name", "qvlt"},
                                        {"access_token", "t"}, {"platform", "1"}});
        ASSERT_EQ(login.code, 200) << login.message;
        const std::string jpeg = apiserver::encodeJpegRgb(32, 24, apiserver::PagePainter::paint(32, 24, 1), 80);
        for (int n = 0; n < 2; ++n) {
            auto answer = toolstest::StandInChannel::answerOf(
                filled->answer(toolstest::pictureUploadRequest(std::to_string(login.info.value("id", 0LL)), jpeg)), nullptr);
            ASSERT_EQ(answer.code, 200) << answer.message;
            pictures.push_back((answer.info.is_array() ? answer.info[0] : answer.info).value("picid", ""));
        }
    }
    const fs::path accounts = server / apiserver::AccountStore::kJournalName;
    const fs::path changes = server / apiserver::CatalogueState::kFileName;
    appendLine(accounts, R"({"key":"abc","access":"a","login":"L"})");
    std::ofstream(server / "uploads" / apiserver::PictureUploads::kJournalName, std::ios::trunc);
    appendLine(changes, R"({"op":"topic","topic":{"id":888888,"communityid":1,"createtime":5}})");
    appendLine(changes, R"({"op":"feedback","entry":{"id":99,"content":")" + std::string(100u * 1024 * 1024, 'x') + "\"}}");

    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "first run" : "second run");
        const fs::path script = scripts.path() / ("run" + std::to_string(run) + ".txt");
        std::ofstream(script) << (run == 0 ? kFirstLaunch : "timeout 60\n" + apptest::kSkipAdvertisement) << kOpenGeneralCircle;
        ProgramRun program = ProgramRun::complete({COMIC_READER_PROGRAM, "--home", home.path().string(), "--script", script.string()});
        EXPECT_TRUE(program.exitedWith(0)) << program.seen;
        EXPECT_NE(program.seen.find(accounts.string() + " line 2: skipped a record that can't be applied (a key that names no account)"),
                  std::string::npos)
            << program.seen;
        if (run == 0) {
            EXPECT_NE(program.seen.find(changes.string() + " line 1: skipped a record that can't be applied (\"createtime\" is not a text)"),
                      std::string::npos)
                << program.seen;
            EXPECT_NE(program.seen.find(changes.string() + " line 2: skipped a record that is longer than"), std::string::npos)
                << program.seen;
        }
        EXPECT_NE(program.seen.find("2 picture files that no record of pictures.journal names are kept"), std::string::npos)
            << program.seen;
        for (const auto& picture : pictures) EXPECT_TRUE(fs::exists(server / "uploads" / (picture + ".jpg"))) << picture;
    }
}

}  // namespace
