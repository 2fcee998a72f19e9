// Downloads into files against the stand-in server: part files, resumes with ranges, restarts.
#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/foundation/HomeFolder.h"
#include "platform/net/FileDownload.h"
#include "tests/platform/net/HostileRangeServer.h"
#include "tests/tools/ServerFixture.h"

namespace fs = std::filesystem;
using apiserver::ServerReply;
using platform::net::FileDownload;
using platform::net::FileDownloadRequest;

namespace {

class FileDownloadTest : public toolstest::ServerFixture {
protected:
    struct Outcome {
        bool done = false;
        std::string error;
        std::vector<std::pair<std::uint64_t, std::int64_t>> progress;
    };

    FileDownloadRequest requestFor(const std::string& path) const {
        FileDownloadRequest request;
        request.url = server.baseUrl() + path;
        request.destination = destination();
        return request;
    }
    Outcome download(const std::string& path) { return download(requestFor(path)); }
    Outcome download(FileDownloadRequest request) {
        auto outcome = std::make_shared<Outcome>();
        request.onProgress = [outcome](std::uint64_t received, std::int64_t expected) {
            outcome->progress.emplace_back(received, expected);
        };
        FileDownload::start(*client, request, [outcome](const std::string& error) {
            outcome->error = error;
            outcome->done = true;
        });
        EXPECT_TRUE(runUntil([&] { return outcome->done; }, 10));
        return *outcome;
    }

    fs::path destination() const { return home() / "pack.zip"; }
    fs::path part() const { return FileDownload::partialPath(destination()); }
    std::string read(const fs::path& path) const {
        std::string bytes;
        platform::readFile(path, bytes);
        return bytes;
    }
    // Where the file's bytes first differ from `expected` (a short text instead of the whole bodies).
    std::string differenceFrom(const fs::path& path, const std::string& expected) const {
        const std::string bytes = read(path);
        if (bytes == expected) return "same";
        auto [a, b] = std::mismatch(bytes.begin(), bytes.end(), expected.begin(), expected.end());
        return "size " + std::to_string(bytes.size()) + " of " + std::to_string(expected.size()) + ", first difference at " +
               std::to_string(a - bytes.begin());
    }

};

const std::string kBody = [] {
    std::string bytes;
    for (int i = 0; i < 40000; ++i) bytes += static_cast<char>('a' + i % 26);
    return bytes;
}();

TEST_F(FileDownloadTest, TheBodyArrivesInTheDestinationWithProgress) {
    server.script().setReply("/pack.zip", ServerReply::text(kBody));
    Outcome outcome = download("pack.zip");
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(differenceFrom(destination(), kBody), "same");
    EXPECT_FALSE(fs::exists(part()));
    ASSERT_FALSE(outcome.progress.empty());
    EXPECT_EQ(outcome.progress.back(), std::make_pair(std::uint64_t{kBody.size()}, std::int64_t(kBody.size())));
}

TEST_F(FileDownloadTest, AnErrorPageWritesNothing) {
    server.script().setReply("/pack.zip", ServerReply::text("not here", 404));
    Outcome outcome = download("pack.zip");
    EXPECT_NE(outcome.error.find("404"), std::string::npos) << outcome.error;
    EXPECT_FALSE(fs::exists(destination()));
    EXPECT_FALSE(fs::exists(part()));
    EXPECT_TRUE(outcome.progress.empty());
}

TEST_F(FileDownloadTest, WithoutALengthTheProgressHasNoWhole) {
    ServerReply reply = ServerReply::text(kBody);
    reply.chunked = true;
    server.script().setReply("/pack.zip", reply);
    Outcome outcome = download("pack.zip");
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(differenceFrom(destination(), kBody), "same");
    for (const auto& [received, expected] : outcome.progress) EXPECT_EQ(expected, -1) << received;
}

TEST_F(FileDownloadTest, AnInterruptedDownloadResumesWithARange) {
    ServerReply cut = ServerReply::text(kBody);
    cut.sentBytes = 15000;
    cut.headers.emplace_back("ETag", "\"v1\"");
    server.script().enqueueReply("/pack.zip", cut);
    Outcome first = download("pack.zip");
    EXPECT_NE(first.error, "");
    EXPECT_FALSE(fs::exists(destination()));
    const auto kept = fs::file_size(part());
    ASSERT_GT(kept, 0u);
    ASSERT_LE(kept, 15000u);

    // The rest of the same version, which its ETag proves.
    ServerReply rest = ServerReply::text(kBody.substr(kept), 206);
    rest.headers.emplace_back("ETag", "\"v1\"");
    rest.headers.emplace_back("Content-Range",
                              "bytes " + std::to_string(kept) + "-" + std::to_string(kBody.size() - 1) + "/" +
                                  std::to_string(kBody.size()));
    server.script().enqueueReply("/pack.zip", rest);
    Outcome second = download("pack.zip");
    EXPECT_EQ(second.error, "");
    EXPECT_EQ(server.script().lastRequest("/pack.zip")->header("Range"), "bytes=" + std::to_string(kept) + "-");
    EXPECT_EQ(server.script().lastRequest("/pack.zip")->header("If-Range"), "\"v1\"");
    EXPECT_EQ(differenceFrom(destination(), kBody), "same");
    ASSERT_FALSE(second.progress.empty());
    EXPECT_GT(second.progress.front().first, kept) << "progress counts the bytes kept from before";
    EXPECT_EQ(second.progress.back().second, std::int64_t(kBody.size()));
}

TEST_F(FileDownloadTest, APartFileWithoutTheRecordOfItsVersionStartsOver) {
    platform::writeFileAtomically(part(), "stale bytes from an older file", false);
    server.script().setReply("/pack.zip", ServerReply::text(kBody));
    Outcome outcome = download("pack.zip");
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(server.script().lastRequest("/pack.zip")->header("Range"), "");
    EXPECT_EQ(differenceFrom(destination(), kBody), "same");
}

TEST_F(FileDownloadTest, APartThatDoesNotContinueTheFileIsRefused) {
    platform::writeFileAtomically(part(), std::string(100, 'x'), false);
    ServerReply wrong = ServerReply::text(kBody.substr(50), 206);
    wrong.headers.emplace_back("Content-Range", "bytes 50-39999/40000");
    server.script().setReply("/pack.zip", wrong);
    Outcome outcome = download("pack.zip");
    EXPECT_NE(outcome.error, "");
    EXPECT_FALSE(fs::exists(destination()));
    EXPECT_FALSE(fs::exists(part())) << "the next try starts over";
}

TEST_F(FileDownloadTest, TheSizeCapAndTheSchemeAreKept) {
    server.script().setReply("/pack.zip", ServerReply::text(kBody));
    FileDownloadRequest request = requestFor("pack.zip");
    request.maxBytes = 1000;
    EXPECT_NE(download(request).error, "");
    EXPECT_FALSE(fs::exists(destination()));
    EXPECT_FALSE(fs::exists(part()));

    request.url = "file:///etc/passwd";
    request.maxBytes = 0;
    EXPECT_NE(download(request).error, "");
    EXPECT_FALSE(fs::exists(destination()));
}

// A file of 22,041 bytes whose first download is cut after 11,020, then asked again of a server
// that answers the range as each case says.
class HostileRangeTest : public FileDownloadTest {
protected:
    static std::string version(char seed, std::size_t size) {
        std::string bytes;
        for (std::size_t i = 0; i < size; ++i) bytes += static_cast<char>(seed + i % 23);
        return bytes;
    }
    Outcome fetch() {
        FileDownloadRequest request;
        request.url = hostile.url();
        request.destination = destination();
        return download(request);
    }
    // The first download, cut short: a part file with the first bytes and the record of version 1.
    std::uint64_t cutFirstDownload() {
        hostile.serve(kFirst, "\"v1\"");
        hostile.answerWith(nettest::HostileRangeServer::Answer::CutShort, 11020);
        EXPECT_NE(fetch().error, "");
        EXPECT_FALSE(fs::exists(destination()));
        return fs::exists(part()) ? fs::file_size(part()) : 0;
    }

    const std::string kFirst = version('a', 22041), kSecond = version('A', 22041);
    nettest::HostileRangeServer hostile;
};

TEST_F(HostileRangeTest, WrongAnswersToAResumeKeepNoFile) {
    using Answer = nettest::HostileRangeServer::Answer;
    struct Case {
        const char* name;
        Answer answer;
        bool fileChanged;
    };
    const Case cases[] = {
        {"a part that ends halfway", Answer::ShortRange, false},
        {"an empty part", Answer::EmptyPart, false},
        {"no content", Answer::NoContent, false},
        {"a part of a file of another length", Answer::WrongTotal, false},
        {"a part of the changed file, If-Range ignored", Answer::IgnoreIfRange, true},
        {"a part of the changed file without a validator, If-Range ignored", Answer::IgnoreIfRangeBare, true},
        {"a part without a validator, even of the same file", Answer::IgnoreIfRangeBare, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto kept = cutFirstDownload();
        ASSERT_GT(kept, 0u);
        ASSERT_LE(kept, 11020u);
        if (c.fileChanged) hostile.serve(kSecond, "\"v2\"");
        hostile.answerWith(c.answer);
        const Outcome outcome = fetch();
        EXPECT_NE(outcome.error, "");
        EXPECT_FALSE(fs::exists(destination()));
        EXPECT_FALSE(fs::exists(part())) << "the next try starts over";
        const auto seen = hostile.seen();
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back().range, "bytes=" + std::to_string(kept) + "-");
        EXPECT_EQ(seen.back().ifRange, "\"v1\"");
        // The next try of an honest server brings the current file whole.
        hostile.answerWith(Answer::Honest);
        EXPECT_EQ(fetch().error, "");
        EXPECT_EQ(differenceFrom(destination(), c.fileChanged ? kSecond : kFirst), "same");
        EXPECT_EQ(hostile.seen().back().range, "");
        fs::remove(destination());
    }
}

TEST_F(HostileRangeTest, AResumeAfterTheFileChangedStartsOverWithTheNewFile) {
    const auto kept = cutFirstDownload();
    ASSERT_GT(kept, 0u);
    hostile.serve(kSecond, "\"v2\"");
    hostile.answerWith(nettest::HostileRangeServer::Answer::Honest);
    EXPECT_EQ(fetch().error, "");
    EXPECT_EQ(hostile.seen().back().ifRange, "\"v1\"");
    EXPECT_EQ(differenceFrom(destination(), kSecond), "same") << "no splice of two versions";
}

TEST_F(HostileRangeTest, AnHonestResumeCompletesTheFile) {
    const auto kept = cutFirstDownload();
    ASSERT_GT(kept, 0u);
    hostile.answerWith(nettest::HostileRangeServer::Answer::Honest);
    const Outcome outcome = fetch();
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(differenceFrom(destination(), kFirst), "same");
    EXPECT_EQ(hostile.seen().back().range, "bytes=" + std::to_string(kept) + "-");
    EXPECT_FALSE(fs::exists(part()));
}

TEST_F(HostileRangeTest, ANoContentAnswerIsNoFile) {
    hostile.serve(kFirst, "\"v1\"");
    hostile.answerWith(nettest::HostileRangeServer::Answer::NoContent);
    EXPECT_NE(fetch().error, "");
    EXPECT_FALSE(fs::exists(destination()));
}

}  // namespace
