// The files downloads and background transfers keep between runs, each damaged in each way a file
// on disk can be: a download's part record ("<destination>.part.info", read when the download
// starts) and an entry of the background transfer journal (read when the session opens). Every
// start must go on, say which file (and line) it passed over, keep every record that reads, delete
// nothing it can't prove is left over, and a second start must say the same and lose nothing more.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/Log.h"
#include "platform/net/BackgroundJournal.h"
#include "platform/net/FileDownload.h"
#include "tests/platform/net/BackgroundSessionFixture.h"
#include "tests/platform/net/HostileRangeServer.h"
#include "tests/support/RefusingPort.h"
#include "tests/support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using platform::Log;
using platform::net::BackgroundJournal;
using platform::net::FileDownload;
using platform::net::FileDownloadRequest;

enum class Damage { Empty, Folder, SymlinkLoop, DanglingSymlink, TextForNumber, NumberForText, KeyNotANumber,
                    MiddleLine, CutLastLine, HugeLine, Nul, CarriageReturns };

// What a start must say of a damaged file: the line it names (0: the whole file), or that the
// damage does not apply to the file or leaves it readable.
constexpr int kNotApplicable = -1, kReads = -2;

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}
int lineOf(const std::string& text, std::size_t at) {
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}
std::string fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}
// What is at a path, for comparing before and after a start: its kind, and a regular file's bytes.
std::string stateOf(const fs::path& path) {
    std::error_code ec;
    const auto status = fs::symlink_status(path, ec);
    if (!fs::exists(status)) return "nothing";
    if (fs::is_symlink(status)) return "link to " + fs::read_symlink(path, ec).string();
    if (fs::is_directory(status)) return "folder";
    const std::string bytes = fileBytes(path);
    return "file of " + std::to_string(bytes.size()) + " bytes, hash " + std::to_string(std::hash<std::string>()(bytes));
}

// Puts the damage in the file's place: the kinds of file, or the damaged text.
void damage(const fs::path& path, Damage kind, const std::string& damagedText) {
    std::error_code ec;
    fs::remove(path, ec);
    switch (kind) {
        case Damage::Folder:
            fs::create_directory(path);
            std::ofstream(path / "inside") << "x";
            return;
        case Damage::SymlinkLoop:
            // Unreadable even for root: opening it fails with ELOOP.
            fs::create_symlink(path.filename(), path);
            return;
        case Damage::DanglingSymlink:
            fs::create_symlink("gone-for-good", path);
            return;
        default:
            std::ofstream(path, std::ios::binary) << damagedText;
    }
}

std::vector<std::string> linesSaying(const std::string& what) {
    std::vector<std::string> lines;
    for (const auto& line : Log::captured()) {
        if (line.find(what) != std::string::npos) lines.push_back(line);
    }
    return lines;
}

// What a message about `path` must hold: the file and, where the damage is on a line, that line.
std::string named(const fs::path& path, int line) {
    return path.string() + (line > 0 ? " line " + std::to_string(line) + " " : " ");
}

class StoredTransferDamageTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        client = std::make_unique<platform::net::HttpClient>();
    }
    void TearDown() override {
        client.reset();
        PlatformTest::TearDown();
    }

    std::string fetch(const std::string& url) {
        FileDownloadRequest request;
        request.url = url;
        request.destination = destination();
        // Shared with the completion, which may come after the wait ran out and this frame ended.
        struct Answer {
            bool done = false;
            std::string error;
        };
        auto answer = std::make_shared<Answer>();
        FileDownload::start(*client, request, [answer](const std::string& e) {
            answer->error = e;
            answer->done = true;
        });
        EXPECT_TRUE(runUntil([&] { return answer->done; }, 10));
        return answer->error;
    }
    fs::path destination() const { return home() / "pack.zip"; }
    fs::path part() const { return FileDownload::partialPath(destination()); }
    fs::path record() const {
        fs::path info = part();
        info += ".info";
        return info;
    }
    fs::path journal() const { return platform::net::BackgroundSession::journalDirectory(kSession); }
    std::shared_ptr<platform::net::BackgroundSession> openSession(const std::shared_ptr<bgtest::Recorder>& recorder) {
        return platform::net::BackgroundSession::open({kSession, false, 2}, recorder);
    }

    static constexpr const char* kSession = "damage-transfers";
    // Nothing listens there: a start whose request fails before any answer.
    const std::string kUnreachable = testsupport::unreachableAddress("file.zip");
    std::unique_ptr<platform::net::HttpClient> client;
    nettest::HostileRangeServer hostile;
};

TEST_F(StoredTransferDamageTest, EveryDamagedFileIsSaidPassedOverAndKeptUntilProvenLeftOver) {
    const std::string date = "Tue, 15 Dec 2026 09:00:00 GMT";
    std::string file;
    for (int i = 0; i < 22041; ++i) file += static_cast<char>('a' + i % 23);
    const std::string goodRecord = "\"v1\"\n" + date + "\n22041";
    const std::string hundredMegabytes(100u << 20, 'x');

    // The journal entry the damage is done to: transfer 5, finished with a body.
    BackgroundJournal::Entry entry;
    entry.identifier = 5;
    entry.pid = 1;
    entry.finished = true;
    entry.description = "five";
    entry.request = platform::net::HttpRequest(testsupport::unreachableAddress("5"));
    entry.response = platform::net::HttpResponse{};
    entry.response->status = 200;
    entry.response->url = testsupport::unreachableAddress("5");
    const std::string goodEntry = BackgroundJournal::entryText(entry);
    const std::size_t descriptionAt = goodEntry.find("\"five\"");
    const std::string cutEntry = goodEntry.substr(0, goodEntry.size() - 6);
    const std::size_t fifthLine = [&] {
        std::size_t at = 0;
        for (int i = 0; i < 5; ++i) at = goodEntry.find('\n', at) + 1;
        return at;
    }();

    struct Case {
        const char* name;
        Damage kind;
        std::string recordText;  // the part record's damaged bytes
        int recordLine;
        std::string entryText;   // the journal entry's damaged bytes
        int entryLine;
    };
    const Case cases[] = {
        {"empty", Damage::Empty, "", 0, "", 0},
        {"a folder in its place", Damage::Folder, "", 0, "", 0},
        {"unreadable (a symlink loop)", Damage::SymlinkLoop, "", 0, "", 0},
        {"a dangling symlink", Damage::DanglingSymlink, "", 0, "", 0},
        {"a text where a number is read", Damage::TextForNumber, "\"v1\"\n" + date + "\nabc", 3,
         replaced(goodEntry, "\"status\": 200", "\"status\": \"200\""), 0},
        {"a number where a text is read", Damage::NumberForText, "12345\n" + date + "\n22041", 1,
         replaced(goodEntry, "\"five\"", "5"), 0},
        {"a key that is not a number", Damage::KeyNotANumber, "", kNotApplicable,
         replaced(goodEntry, "\"id\": 5", "\"id\": \"99999999999:x\""), 0},
        {"an unreadable middle line", Damage::MiddleLine, "\"v1\"\n\x01\x02 garbage\n22041", 2,
         goodEntry.substr(0, fifthLine) + "%% garbage %%\n" + goodEntry.substr(fifthLine), 6},
        {"a cut last line", Damage::CutLastLine, "\"v1\"\nTue, 15 De", 2, cutEntry,
         lineOf(cutEntry, cutEntry.size())},
        {"one line of 100 MB", Damage::HugeLine, hundredMegabytes + "\n" + date + "\n22041", 0,
         replaced(goodEntry, "\"five\"", "\"" + hundredMegabytes + "\""), 0},
        {"NUL bytes", Damage::Nul, std::string("\"v\0001\"\n", 6) + date + "\n22041", 1,
         replaced(goodEntry, "\"five\"", std::string("\"fi\0ve\"", 7)), lineOf(goodEntry, descriptionAt)},
        {"carriage returns (CRLF line ends)", Damage::CarriageReturns, "\"v1\"\r\n" + date + "\r\n22041", 1,
         replaced(goodEntry, "\n", "\r\n"), kReads},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);

        // A download cut short: a part file and its record, then the record damaged.
        if (c.recordLine != kNotApplicable) {
            hostile.serve(file, "\"v1\"", date);
            hostile.answerWith(nettest::HostileRangeServer::Answer::CutShort, 11020);
            EXPECT_NE(fetch(hostile.url()), "");
            ASSERT_EQ(fileBytes(record()), goodRecord);
            damage(record(), c.kind, c.recordText);
            const std::string partBefore = stateOf(part()), recordBefore = stateOf(record());
            // Two starts while the server can't be reached: each says the same, and both files stay.
            std::vector<std::string> said[2];
            for (auto& lines : said) {
                Log::clearCaptured();
                EXPECT_NE(fetch(kUnreachable), "");
                lines = linesSaying(record().string());
                EXPECT_EQ(stateOf(part()), partBefore);
                EXPECT_EQ(stateOf(record()), recordBefore);
            }
            ASSERT_EQ(said[0].size(), 1u);
            EXPECT_NE(said[0][0].find(named(record(), c.recordLine)), std::string::npos) << said[0][0];
            EXPECT_EQ(said[1], said[0]);
            std::cout << "[ damage ] part record, " << c.name << ": " << said[0][0] << "\n";
            // With the server back, the download starts over and brings the whole file: the part and
            // the record are replaced (a folder in the record's place stays).
            hostile.answerWith(nettest::HostileRangeServer::Answer::Honest);
            EXPECT_EQ(fetch(hostile.url()), "");
            EXPECT_EQ(hostile.seen().back().range, "");
            EXPECT_EQ(fileBytes(destination()), file);
            EXPECT_FALSE(fs::exists(fs::symlink_status(part())));
            EXPECT_EQ(stateOf(record()), c.kind == Damage::Folder ? "folder" : "nothing");
            fs::remove(destination());
            fs::remove_all(record());
        }

        // The journal: transfer 5 damaged with its body beside it, a finished transfer 6 with a body
        // and a running transfer 7 whose process died.
        fs::remove_all(journal());
        fs::create_directories(journal());
        BackgroundJournal files(journal());
        BackgroundJournal::Entry six = entry, seven = entry;
        six.identifier = 6;
        six.description = "six";
        seven.identifier = 7;
        seven.description = "seven";
        seven.finished = false;
        seven.response.reset();
        ASSERT_TRUE(files.writeBody(5, "body of five"));
        ASSERT_TRUE(files.writeBody(6, "body of six"));
        ASSERT_TRUE(files.write(six));
        ASSERT_TRUE(files.write(seven));
        const fs::path damaged = files.entryPath(5, true);
        damage(damaged, c.kind, c.entryText);
        const std::string entryBefore = stateOf(damaged), bodyBefore = stateOf(files.bodyPath(5));

        auto recorder = std::make_shared<bgtest::Recorder>();
        Log::clearCaptured();
        auto session = openSession(recorder);
        const auto firstSaid = linesSaying(damaged.string());
        if (c.entryLine == kReads) {
            EXPECT_TRUE(firstSaid.empty());
            ASSERT_TRUE(runUntil([&] { return recorder->completed.size() == 3; }));
            EXPECT_EQ(recorder->delivered.size(), 2u);
            session.reset();
            continue;
        }
        ASSERT_EQ(firstSaid.size(), 1u);
        EXPECT_NE(firstSaid[0].find(named(damaged, c.entryLine)), std::string::npos) << firstSaid[0];
        std::cout << "[ damage ] journal entry, " << c.name << ": " << firstSaid[0] << "\n";
        // Every entry that reads is handed over: six with its body, seven as interrupted.
        ASSERT_TRUE(runUntil([&] { return recorder->completed.size() == 2; }));
        ASSERT_EQ(recorder->delivered.size(), 1u);
        EXPECT_EQ(recorder->delivered[0].body, "body of six");
        // A new transfer never takes the number of the one passed over.
        EXPECT_GT(session->downloadTaskWithRequest(platform::net::HttpRequest(kUnreachable))->taskIdentifier(), 7u);
        session.reset();
        EXPECT_EQ(stateOf(damaged), entryBefore);
        EXPECT_EQ(stateOf(files.bodyPath(5)), bodyBefore);

        // The second start says the same, hands nothing over again and loses nothing more.
        auto again = std::make_shared<bgtest::Recorder>();
        Log::clearCaptured();
        session = openSession(again);
        EXPECT_EQ(linesSaying(damaged.string()), firstSaid);
        EXPECT_TRUE(session->tasks().empty());
        session.reset();
        EXPECT_EQ(stateOf(damaged), entryBefore);
        EXPECT_EQ(stateOf(files.bodyPath(5)), bodyBefore);
        EXPECT_TRUE(again->completed.empty());
    }
    fs::remove_all(journal());
}

}  // namespace
