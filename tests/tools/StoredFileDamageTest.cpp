// Every file the stand-in keeps in its data folder, crossed with every kind of damage, met by the
// stand-in program itself, started twice on the damaged folder. Each start ends as asked (exit 0
// once it listened and was stopped), says which file (and line) it passed over, keeps every record
// that reads, and removes no file: a file that can't be read is kept aside under another name, the
// lines passed over stay in the file or beside it, and picture files whose records were lost stay.
// The second start keeps the same as the first. A lock file that is not the stand-in's is not taken
// over: the program stops at once, naming it, and changes nothing.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/foundation/DamagedFile.h"
#include "platform/foundation/HomeFolder.h"
#include "tests/support/TestEnvironment.h"
#include "tests/tools/StandInChannel.h"
#include "tests/tools/StandInProgram.h"
#include "tools/apiserver/AccountStore.h"
#include "tools/apiserver/ApiServer.h"
#include "tools/apiserver/ChangeJournal.h"
#include "tools/apiserver/JpegWriter.h"
#include "tools/apiserver/PagePainter.h"
#include "tools/apiserver/PictureUploads.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using toolstest::Answer;
using toolstest::Channel;
using toolstest::StandInChannel;

const std::string kDamagedFileDevice = "5A0C7E3B-2D4F-4E6A-8B1C-9D0E1F2A3B4C";
constexpr std::size_t kHugeLineBytes = 100u * 1024 * 1024;
// How long a start may take before it is taken for stuck and killed, and how much more processor
// time than a start on the undamaged folder, measured beside it, one may use before it listens:
// what stands in a file's place is read only to its bound, so a damaged file adds no more than a
// few readings of that bound. Processor time, not the clock's: other work on the machine stretches
// the one and not the other.
constexpr std::chrono::milliseconds kStartLimit{60'000};
constexpr double kListenTimesUndamaged = 4;
constexpr double kListenSecondsMore = 10;

enum class Damage { Empty, Folder, LinkToItself, NoReadPermission, LinkToNothing, WrongTypes, UnreadableLine, CutLastLine, HugeLine, NulBytes,
                    Fifo, LinkToDevZero, LinkOutOfFolder, LinkToHugeFile };
// The size of the file a link leads to in the row "a link to a file of 200 MB" (sparse: no disk).
constexpr std::uintmax_t kHugeFileBytes = 200u * 1024 * 1024;

const char* nameOf(Damage damage) {
    switch (damage) {
        case Damage::Empty: return "empty";
        case Damage::Folder: return "a folder in its place";
        case Damage::LinkToItself: return "a link to itself (no one can read it)";
        case Damage::NoReadPermission: return "no read permission";
        case Damage::LinkToNothing: return "a link to nothing";
        case Damage::WrongTypes: return "fields of the wrong type";
        case Damage::UnreadableLine: return "an unreadable middle line";
        case Damage::CutLastLine: return "a cut last line";
        case Damage::HugeLine: return "one line of 100 MB";
        case Damage::NulBytes: return "NUL bytes";
        case Damage::Fifo: return "a FIFO";
        case Damage::LinkToDevZero: return "a link to /dev/zero";
        case Damage::LinkOutOfFolder: return "a link to a note out of the folder";
        case Damage::LinkToHugeFile: return "a link to a file of 200 MB";
    }
    return "";
}

bool wholeFile(Damage d) {
    return d == Damage::Empty || d == Damage::Folder || d == Damage::LinkToItself || d == Damage::NoReadPermission ||
           d == Damage::LinkToNothing || d == Damage::Fifo || d == Damage::LinkToDevZero || d == Damage::LinkOutOfFolder ||
           d == Damage::LinkToHugeFile;
}

// What a start is to have kept, by label: "topic0", "reply", "picture1", "guest0", "session"...
using Kept = std::set<std::string>;

struct StoredFile {
    std::string name;                     // under the data folder
    bool journal = false;                 // one record a line
    std::vector<std::string> wrongTypes;  // lines (of a journal) or the whole text of fields of the wrong type
    Kept holds;                           // what only it holds
    bool lock = false;                    // the folder's lock file
};

// What the populated folder holds, and what the checks need to find it again.
struct Populated {
    std::vector<long long> topics;
    long long reply = 0;
    std::vector<std::string> pictures;
    std::vector<std::pair<long long, std::string>> guests;  // id, login token
    Channel channel;
};

std::string fileText(const fs::path& file) {
    std::string bytes;
    platform::readFile(file, bytes);
    return bytes;
}

void writeText(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::trunc | std::ios::binary) << bytes;
}

// The text with `lines` put in after its first line.
std::string withLinesAfterFirst(const std::string& text, const std::vector<std::string>& lines) {
    const auto first = text.find('\n');
    std::string inserted;
    for (const auto& line : lines) inserted += line + "\n";
    if (first == std::string::npos) return inserted + text;
    return text.substr(0, first + 1) + inserted + text.substr(first + 1);
}

class StoredFileDamage : public testsupport::PlatformTest {
protected:
    fs::path data() const { return home() / "standin"; }
    fs::path pristine() const { return home() / "pristine"; }

    // A folder the stand-in filled as clients fill it: two guests signed in on one device, three
    // topics, a reply, a feedback entry and three pictures.
    Populated populate() {
        Populated out;
        fs::create_directories(data());
        EXPECT_TRUE(platform::writeFileAtomically(data() / apiserver::KeyExchangeService::kPrivateKeyFile,
                                                  toolstest::standInKeys().privatePem(), true));
        EXPECT_TRUE(platform::writeFileAtomically(data() / apiserver::KeyExchangeService::kPublicKeyFile,
                                                  toolstest::standInKeys().publicPem(), false));
        auto server = toolstest::standInOn(data());
        StandInChannel client(*server);
        out.channel = client.exchange(kDamagedFileDevice);
        for (int n = 0; n < 2; ++n) {
            const std::string token = "guest-token-" + std::to_string(n);
            Answer login = client.sealed(out.channel, "userlogin",
                                         Json{{"islogout", "1"}, {"uid", "guest-uid-" + std::to_string(n)},
                                              {"screen_name", "qvl" + token}, {"access_token", token}, {"platform", "1"}});
            EXPECT_EQ(login.code, 200) << login.message;
            out.guests.emplace_back(login.info.value("id", 0LL), login.info.value("logintoken", ""));
        }
        auto& state = server->catalogueState();
        for (int n = 0; n < 3; ++n)
            out.topics.push_back(state.addTopic(Json{{"communityid", 1}, {"communitysectionid", 0},
                                                     {"title", "话题" + std::to_string(n)}, {"content", "内容"}})["id"]
                                     .get<long long>());
        out.reply = state.addReply(out.guests[0].first, out.topics[0], true, "回复", 0)->at("id").get<long long>();
        state.addFeedback(Json{{"content", "反馈"}, {"contact", "13800000000"}});
        const std::string jpeg = apiserver::encodeJpegRgb(32, 24, apiserver::PagePainter::paint(32, 24, 1), 80);
        for (int n = 0; n < 3; ++n) {
            Answer answer = StandInChannel::answerOf(
                server->answer(toolstest::pictureUploadRequest(std::to_string(out.guests[0].first), jpeg)), nullptr);
            EXPECT_EQ(answer.code, 200) << answer.message;
            const Json& info = answer.info.is_array() ? answer.info[0] : answer.info;
            out.pictures.push_back(info.value("picid", ""));
        }
        return out;
    }

    // What a start on the folder keeps, found as a server in this process finds it.
    Kept keptIn(const Populated& populated) {
        Kept kept;
        auto server = toolstest::standInOn(data());
        auto& state = server->catalogueState();
        for (std::size_t n = 0; n < populated.topics.size(); ++n)
            if (state.topic(populated.topics[n], 0)) kept.insert("topic" + std::to_string(n));
        if (auto replies = state.replies(populated.topics[0], 1, 20); replies && replies->dump().find(std::to_string(populated.reply)) != std::string::npos)
            kept.insert("reply");
        if (state.feedback().size() == 1) kept.insert("feedback");
        for (std::size_t n = 0; n < populated.pictures.size(); ++n) {
            apiserver::ApiRequest request;
            request.method = "GET";
            request.path = std::string(apiserver::PictureUploads::kPathPrefix) + populated.pictures[n] + "_b.jpg";
            if (server->answer(request).status == 200) kept.insert("picture" + std::to_string(n));
            if (fs::exists(data() / "uploads" / (populated.pictures[n] + ".jpg"))) kept.insert("picture file" + std::to_string(n));
        }
        for (std::size_t n = 0; n < populated.guests.size(); ++n)
            if (state.isLoginValid(populated.guests[n].first, populated.guests[n].second)) kept.insert("guest" + std::to_string(n));
        StandInChannel client(*server);
        if (client.sealed(populated.channel, "comicsfilterlist_v2", Json::object()).code == 200) kept.insert("session");
        if (client.plain("getdiscusslist_v2", Json{{"communityid", "1"}, {"pageno", "1"}, {"pagesize", "20"}}).code == 200)
            kept.insert("listing");
        return kept;
    }

    static void copyFolder(const fs::path& from, const fs::path& to) {
        fs::remove_all(to);
        fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    }

    // Damages the file; false when this kind can't be made here (said why).
    // `outside`: a folder out of the data folder, for the files links lead to.
    static bool damage(const fs::path& file, const StoredFile& stored, Damage kind, const fs::path& outside) {
        const std::string before = fileText(file);
        std::error_code ec;
        switch (kind) {
            case Damage::Empty:
                writeText(file, "");
                return true;
            case Damage::Folder:
                fs::remove(file, ec);
                fs::create_directories(file / "inside");
                writeText(file / "inside" / "note", "a folder where a file was");
                return true;
            case Damage::LinkToItself:
                fs::remove(file, ec);
                fs::create_symlink(file.filename(), file);
                return true;
            case Damage::NoReadPermission:
                if (::geteuid() == 0) {
                    std::cout << "  (runs as root, who reads any file: a link to itself stands for an unreadable file)\n";
                    return false;
                }
                writeText(file, before);
                fs::permissions(file, fs::perms::none);
                return true;
            case Damage::LinkToNothing:
                fs::remove(file, ec);
                fs::create_symlink(file.parent_path() / "gone" / file.filename(), file);
                return true;
            case Damage::WrongTypes:
                if (stored.wrongTypes.empty()) return false;
                if (stored.journal) writeText(file, withLinesAfterFirst(before, stored.wrongTypes));
                else writeText(file, stored.wrongTypes.front());
                return true;
            case Damage::UnreadableLine:
                writeText(file, withLinesAfterFirst(before, {"#### not a record {"}));
                return true;
            case Damage::CutLastLine:
                writeText(file, before + (stored.journal ? R"({"op":"topic","topic":{"id":)" : "-----BEGIN"));
                return true;
            case Damage::HugeLine: {
                // A record of the right shape, of a text no client could send, after the first line;
                // written a piece at a time, so that the test holds no copy of it.
                const auto firstEnd = before.find('\n');
                const std::size_t head = firstEnd == std::string::npos ? 0 : firstEnd + 1;
                std::ofstream out(file, std::ios::trunc | std::ios::binary);
                out << before.substr(0, head) << R"({"op":"feedback","entry":{"id":99,"content":")";
                const std::string piece(1u << 20, 'x');
                for (std::size_t written = 0; written < kHugeLineBytes; written += piece.size())
                    out.write(piece.data(), static_cast<std::streamsize>(std::min(piece.size(), kHugeLineBytes - written)));
                out << "\"}}\n" << before.substr(head);
                return static_cast<bool>(out.flush());
            }
            case Damage::NulBytes:
                writeText(file, withLinesAfterFirst(before, {std::string("\0\0{\"op\"\0\0", 9), std::string(64, '\0')}));
                return true;
            case Damage::Fifo:
                fs::remove(file, ec);
                return ::mkfifo(file.c_str(), 0644) == 0;
            case Damage::LinkToDevZero:
                fs::remove(file, ec);
                fs::create_symlink("/dev/zero", file);
                return true;
            case Damage::LinkOutOfFolder:
                // A note of the person's: its last line has no end, and others may read it.
                fs::remove(file, ec);
                writeText(outside / "note", before + "a last line without its end");
                fs::permissions(outside / "note", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                                      fs::perms::others_read);
                fs::create_symlink(outside / "note", file);
                return true;
            case Damage::LinkToHugeFile:
                fs::remove(file, ec);
                writeText(outside / "huge", "");
                fs::resize_file(outside / "huge", kHugeFileBytes);
                fs::create_symlink(outside / "huge", file);
                return true;
        }
        return false;
    }

    // Every file of the pristine folder is still there, in its place or kept aside beside it.
    void expectNothingRemoved(const std::string& damaged) {
        for (const auto& entry : fs::recursive_directory_iterator(pristine())) {
            const fs::path relative = fs::relative(entry.path(), pristine());
            const fs::path now = data() / relative;
            std::error_code ec;
            bool found = fs::exists(fs::symlink_status(now, ec));
            for (const auto& sibling : fs::directory_iterator(now.parent_path(), ec))
                found = found || sibling.path().filename().string().rfind(relative.filename().string() + platform::DamagedFile::kMarker, 0) == 0;
            EXPECT_TRUE(found) << relative << " is gone (damaged: " << damaged << ")";
        }
    }
};

// Which lines of `said` tell of the data folder's files: the lines the program says of what it
// passed over, kept aside or dropped.
std::vector<std::string> remarks(const std::string& said) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < said.size()) {
        const auto end = said.find('\n', start);
        std::string line = said.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? said.size() : end + 1;
        if (line.find("skipped a record") != std::string::npos || line.find("is damaged") != std::string::npos ||
            line.find("can't be read") != std::string::npos || line.find("no record of") != std::string::npos)
            out.push_back(line.substr(0, line.find(" (")));
    }
    return out;
}

// The files the stand-in keeps in its data folder, each with fields of the wrong type for it and
// what only it holds.
std::vector<StoredFile> keptFiles() {
    const std::string pictureId(32, 'a');
    return {
        {apiserver::CatalogueState::kFileName,
         true,
         {R"({"op":"topic","topic":{"id":888888,"communityid":1,"createtime":5}})",
          R"({"op":"topic","topic":{"id":"888889","communityid":1,"createtime":"2020-01-01 00:00:00"}})",
          R"({"op":"praise","topic":"x","user":1,"add":true})", R"({"op":"feedback","entry":{"id":"x","content":5}})",
          R"({"op":5})"},
         {"topic0", "topic1", "topic2", "reply", "feedback"}},
        {std::string("uploads/") + apiserver::PictureUploads::kJournalName,
         true,
         {R"({"picid":5,"width":1,"height":1,"uploader":1})",
          R"({"picid":")" + pictureId + R"(","width":"wide","height":1,"uploader":1})"},
         {"picture0", "picture1", "picture2"}},
        {apiserver::SessionStore::kFileName,
         true,
         {R"({"op":"put","session":{"device":5,"key":"k","iv":"i"}})", R"({"op":"signIn","device":"x","userid":"7"})",
          R"({"op":7})"},
         {"session"}},
        {apiserver::AccountStore::kJournalName,
         true,
         {R"({"key":"abc","access":"a","login":"L"})", R"({"key":"99999999999:x","access":"a","login":"L"})",
          R"({"key":"guest:x","access":5,"login":"L","guest":"900001"})", R"({"key":"guest:y","access":"a","login":"L","guest":900000})"},
         {"guest0", "guest1"}},
        {apiserver::AccountStore::kFileName,
         false,
         {R"({"tokens":{"abc":{"access":"a","login":"L"},"99999999999:x":{"access":"a","login":"L"}},"guests":{"g":"x"}})"},
         {}},
        {apiserver::KeyExchangeService::kPrivateKeyFile, false, {}, {}},
        {apiserver::KeyExchangeService::kPublicKeyFile, false, {}, {}},
        {apiserver::ApiServer::kLockFileName, false, {"apiserver pid abc\n"}, {}, true},
    };
}

class EveryDamage : public StoredFileDamage, public ::testing::WithParamInterface<StoredFile> {};

TEST_P(EveryDamage, StartsKeepsWhatReadsAndRemovesNothing) {
    const StoredFile& stored = GetParam();
    const Populated populated = populate();
    copyFolder(data(), pristine());
    const Kept everything = {"topic0",        "topic1",        "topic2",        "reply",   "feedback", "picture0",
                             "picture1",      "picture2",      "picture file0", "picture file1",
                             "picture file2", "guest0",        "guest1",        "session", "listing"};
    ASSERT_EQ(keptIn(populated), everything) << "what the populated folder holds, all of it found";

    const std::vector<Damage> damages = {Damage::Empty,        Damage::Folder,         Damage::LinkToItself,
                                         Damage::NoReadPermission, Damage::LinkToNothing, Damage::WrongTypes,
                                         Damage::UnreadableLine, Damage::CutLastLine,    Damage::HugeLine,
                                         Damage::NulBytes,       Damage::Fifo,           Damage::LinkToDevZero,
                                         Damage::LinkOutOfFolder, Damage::LinkToHugeFile};
    const fs::path outside = home() / "outside";
    // A start on the undamaged folder, for the time the damaged ones may take to listen.
    copyFolder(pristine(), data());
    const auto undamaged = toolstest::startStandIn(data(), kStartLimit);
    ASSERT_TRUE(undamaged.listened) << undamaged.said;
    for (Damage kind : damages) {
            const std::string label = stored.name + " × " + nameOf(kind);
            SCOPED_TRACE(label);
            copyFolder(pristine(), data());
            const fs::path file = data() / stored.name;
            fs::remove_all(outside);
            fs::create_directories(outside);
            if (!damage(file, stored, kind, outside)) continue;
            const std::string note = fileText(outside / "note");

            // Each start ends within the time of an undamaged one, whatever stands in the file's place.
            const auto firstStart = toolstest::startStandIn(data(), kStartLimit);
            const auto secondStart = toolstest::startStandIn(data(), kStartLimit);
            const std::string first = firstStart.said, second = secondStart.said;
            const int firstStatus = firstStart.status, secondStatus = secondStart.status;
            for (const auto* start : {&firstStart, &secondStart}) {
                EXPECT_FALSE(start->timedOut) << "killed after " << kStartLimit.count() << " ms: " << start->said;
                if (start->listened) {
                    EXPECT_LT(start->cpuSecondsToListen,
                              undamaged.cpuSecondsToListen * kListenTimesUndamaged + kListenSecondsMore)
                        << "the undamaged folder listened after " << undamaged.cpuSecondsToListen
                        << " s of processor time: " << start->said;
                }
            }
            // Nothing is written, cut or made owner-only through a link out of the folder.
            if (kind == Damage::LinkOutOfFolder) {
                EXPECT_EQ(fileText(outside / "note"), note) << "the note out of the folder changed";
                EXPECT_EQ(fs::status(outside / "note").permissions() & fs::perms::all,
                          fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
            }
            const auto firstRemarks = remarks(first), secondRemarks = remarks(second);
            std::cout << label << ":\n";
            for (const auto& remark : firstRemarks) std::cout << "  first start: " << remark << "\n";
            for (const auto& remark : secondRemarks) std::cout << "  second start: " << remark << "\n";

            // A lock file that is not the stand-in's own (or can't be opened) stops the program at
            // once; nothing in the folder changes.
            if (stored.lock && kind != Damage::Empty) {
                EXPECT_TRUE(WIFEXITED(firstStatus) && WEXITSTATUS(firstStatus) == 1) << first;
                EXPECT_NE(first.find(file.string()), std::string::npos) << first;
                for (const auto& entry : fs::recursive_directory_iterator(pristine())) {
                    const fs::path relative = fs::relative(entry.path(), pristine());
                    if (relative == stored.name || !entry.is_regular_file()) continue;
                    EXPECT_EQ(fileText(data() / relative), fileText(entry.path())) << relative << " changed";
                }
                continue;
            }
            EXPECT_TRUE(WIFEXITED(firstStatus) && WEXITSTATUS(firstStatus) == 0) << first;
            EXPECT_TRUE(WIFEXITED(secondStatus) && WEXITSTATUS(secondStatus) == 0) << second;

            // What it says names the file, and the line for a damaged line.
            const std::string name = file.filename().string();
            bool named = false;
            for (const auto& remark : firstRemarks) named = named || remark.find(name) != std::string::npos;
            named = named || first.find(name + ": dropped") != std::string::npos;
            const bool silentlyWhole = kind == Damage::Empty && stored.name != std::string("uploads/") + apiserver::PictureUploads::kJournalName &&
                                       stored.name != apiserver::AccountStore::kFileName && stored.name != apiserver::KeyExchangeService::kPrivateKeyFile;
            // The public key is made again from the private one; a private key that still reads is kept.
            const bool derived = stored.name == apiserver::KeyExchangeService::kPublicKeyFile ||
                                 (stored.name == apiserver::KeyExchangeService::kPrivateKeyFile &&
                                  fileText(data() / apiserver::KeyExchangeService::kPublicKeyFile) ==
                                      toolstest::standInKeys().publicPem());
            // A file read through a link out of the folder is only read: nothing to say of it.
            const bool readThroughLink = kind == Damage::LinkOutOfFolder && !stored.journal;
            if (!silentlyWhole && !derived && !readThroughLink) EXPECT_TRUE(named) << first;
            if (stored.journal && !wholeFile(kind) && kind != Damage::CutLastLine)
                EXPECT_NE(first.find(file.string() + " line 2: skipped"), std::string::npos) << first;
            // The second start says again what it passed over that is still there, and nothing new.
            for (const auto& remark : secondRemarks)
                EXPECT_TRUE(std::find(firstRemarks.begin(), firstRemarks.end(), remark) != firstRemarks.end())
                    << "new at the second start: " << remark;
            if (stored.journal && !wholeFile(kind) && kind != Damage::CutLastLine &&
                !fs::exists(file.string() + apiserver::ChangeJournal::kSkippedSuffix))
                EXPECT_EQ(secondRemarks, firstRemarks);

            expectNothingRemoved(label);
            Kept expected = everything;
            if (stored.journal && wholeFile(kind))
                for (const auto& lost : stored.holds) expected.erase(lost);
            EXPECT_EQ(keptIn(populated), expected);
        }
}

// The pictures' own files, each damaged another way: a start names each as a picture of a record
// that can't be served (not as a file no record names), keeps it, and serves none of them.
TEST_F(StoredFileDamage, APictureFileThatIsNoPictureTheServerWroteIsNamedKeptAndNotServed) {
    const Populated populated = populate();
    const fs::path huge = home() / "huge";
    writeText(huge, "");
    fs::resize_file(huge, kHugeFileBytes);
    const std::vector<std::pair<std::string, std::function<void(const fs::path&)>>> damages = {
        {"a link to a file of 200 MB", [&](const fs::path& f) { fs::remove(f), fs::create_symlink(huge, f); }},
        {"empty", [](const fs::path& f) { writeText(f, ""); }},
        {"a FIFO", [](const fs::path& f) { fs::remove(f), ::mkfifo(f.c_str(), 0644); }},
    };
    for (std::size_t n = 0; n < damages.size(); ++n)
        damages[n].second(data() / "uploads" / (populated.pictures[n] + ".jpg"));
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start == 0 ? "first start" : "second start");
        const auto run = toolstest::startStandIn(data(), kStartLimit);
        EXPECT_FALSE(run.timedOut) << run.said;
        EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.said;
        EXPECT_EQ(run.said.find("that no record"), std::string::npos) << run.said;
        for (std::size_t n = 0; n < damages.size(); ++n) {
            SCOPED_TRACE(damages[n].first);
            const fs::path file = data() / "uploads" / (populated.pictures[n] + ".jpg");
            EXPECT_NE(run.said.find(file.string() + ": the picture file of a record"), std::string::npos) << run.said;
            EXPECT_TRUE(fs::exists(fs::symlink_status(file))) << "kept";
        }
    }
    auto server = toolstest::standInOn(data());
    for (std::size_t n = 0; n < damages.size(); ++n) {
        SCOPED_TRACE(damages[n].first);
        apiserver::ApiRequest request;
        request.method = "GET";
        request.path = std::string(apiserver::PictureUploads::kPathPrefix) + populated.pictures[n] + "_b.jpg";
        const auto answer = server->answer(request);
        EXPECT_NE(answer.status, 200) << answer.body.size() << " bytes served";
    }
}

INSTANTIATE_TEST_SUITE_P(KeptFiles, EveryDamage, ::testing::ValuesIn(keptFiles()), [](const auto& info) {
    std::string name;
    for (char c : info.param.name) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
});

}  // namespace
