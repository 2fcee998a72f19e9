// Downloads into files against the stand-in server: part files, resumes with ranges, restarts.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <optional>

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

// Runs downloads to their end and checks what is left on disk, what was reported as progress and
// which range headers the server saw. A test first sets the server's answer, then calls download()
// or fetch(), which waits for the completion and returns what was collected. The resume tests take
// two steps: a first download that is cut leaves a part file, and a second one to the same
// destination must continue it, replace it or refuse the answer. That destination is shared by the
// cases of a table, so each case has to remove the finished file before the next one starts.
class FileDownloadTest : public toolstest::ServerFixture {
protected:
    // Progress pairs are (bytes received, bytes expected) in the order they were reported. An
    // empty error together with done set means success.
    struct Outcome {
        bool done = false;
        std::string error;
        std::vector<std::pair<std::uint64_t, std::int64_t>> progress;
    };

    // The path is joined to the base URL without a slash, so "pack.zip" here is the path scripted
    // as "/pack.zip".
    FileDownloadRequest requestFor(const std::string& path) const {
        FileDownloadRequest request;
        request.url = server.baseUrl() + path;
        request.destination = destination();
        return request;
    }
    Outcome download(const std::string& path) { return download(requestFor(path)); }
    Outcome download(FileDownloadRequest request) {
        // Both callbacks share ownership of the outcome, so one that runs after the wait below has
        // given up still writes to live memory.
        auto outcome = std::make_shared<Outcome>();
        request.onProgress = [outcome](std::uint64_t received, std::int64_t expected) {
            outcome->progress.emplace_back(received, expected);
        };
        FileDownload::start(*client, request, [outcome](const std::string& error) {
            outcome->error = error;
            outcome->done = true;
        });
        // A timeout is recorded as a failure but does not stop the test: the outcome then comes
        // back with done false and an empty error, which alone would look like success.
        EXPECT_TRUE(runUntil([&] { return outcome->done; }, 10));
        return *outcome;
    }

    fs::path destination() const { return home() / "pack.zip"; }
    // The name comes from FileDownload itself, so the tests look at the very file a resume would
    // read.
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
        // With both ends given, mismatch stops at the shorter text. A file cut after 11020
        // matching bytes of 22041 gives "size 11020 of 22041, first difference at 11020".
        auto [a, b] = std::mismatch(bytes.begin(), bytes.end(), expected.begin(), expected.end());
        return "size " + std::to_string(bytes.size()) + " of " + std::to_string(expected.size()) + ", first difference at " +
               std::to_string(a - bytes.begin());
    }

};

// 40000 bytes repeating the alphabet. A piece put at a wrong offset shows as a difference unless
// it is off by a multiple of 26.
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
    // The last report has to reach the whole: 40000 received of 40000 expected.
    EXPECT_EQ(outcome.progress.back(), std::make_pair(std::uint64_t{kBody.size()}, std::int64_t(kBody.size())));
}

TEST_F(FileDownloadTest, AnErrorPageWritesNothing) {
    server.script().setReply("/pack.zip", ServerReply::text("not here", 404));
    Outcome outcome = download("pack.zip");
    // The status has to appear in the error text, since the error is the only thing the caller
    // gets.
    EXPECT_NE(outcome.error.find("404"), std::string::npos) << outcome.error;
    EXPECT_FALSE(fs::exists(destination()));
    EXPECT_FALSE(fs::exists(part()));
    // The bytes of an error page are not progress of the file.
    EXPECT_TRUE(outcome.progress.empty());
}

TEST_F(FileDownloadTest, WithoutALengthTheProgressHasNoWhole) {
    ServerReply reply = ServerReply::text(kBody);
    reply.chunked = true;
    server.script().setReply("/pack.zip", reply);
    Outcome outcome = download("pack.zip");
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(differenceFrom(destination(), kBody), "same");
    // Without an announced length the expected size is reported as -1, from the first report to
    // the last.
    for (const auto& [received, expected] : outcome.progress) EXPECT_EQ(expected, -1) << received;
}

TEST_F(FileDownloadTest, AnInterruptedDownloadResumesWithARange) {
    ServerReply cut = ServerReply::text(kBody);
    // The reply is for 40000 bytes but stops after 15000, so the first download ends in an error
    // with a part file to resume from.
    cut.sentBytes = 15000;
    cut.headers.emplace_back("ETag", "\"v1\"");
    server.script().enqueueReply("/pack.zip", cut);
    Outcome first = download("pack.zip");
    EXPECT_NE(first.error, "");
    EXPECT_FALSE(fs::exists(destination()));
    // Not all bytes sent need to have reached the file, so the rest of the test works from the
    // actual size. Only the bounds are fixed: more than nothing and at most 15000.
    const auto kept = fs::file_size(part());
    ASSERT_GT(kept, 0u);
    ASSERT_LE(kept, 15000u);

    // The rest of the same version, which its ETag proves.
    ServerReply rest = ServerReply::text(kBody.substr(kept), 206);
    rest.headers.emplace_back("ETag", "\"v1\"");
    // The last position in Content-Range is inclusive: with 15000 bytes kept this reads "bytes
    // 15000-39999/40000".
    rest.headers.emplace_back("Content-Range",
                              "bytes " + std::to_string(kept) + "-" + std::to_string(kBody.size() - 1) + "/" +
                                  std::to_string(kBody.size()));
    server.script().enqueueReply("/pack.zip", rest);
    Outcome second = download("pack.zip");
    EXPECT_EQ(second.error, "");
    EXPECT_EQ(server.script().lastRequest("/pack.zip")->header("Range"), "bytes=" + std::to_string(kept) + "-");
    // If-Range makes the range conditional: a server whose file has changed sends the whole new
    // file instead of a piece that doesn't fit the kept bytes.
    EXPECT_EQ(server.script().lastRequest("/pack.zip")->header("If-Range"), "\"v1\"");
    EXPECT_EQ(differenceFrom(destination(), kBody), "same");
    ASSERT_FALSE(second.progress.empty());
    EXPECT_GT(second.progress.front().first, kept) << "progress counts the bytes kept from before";
    // The expected size is the whole file's 40000, not the length of the part that the second
    // answer carries.
    EXPECT_EQ(second.progress.back().second, std::int64_t(kBody.size()));
}

TEST_F(FileDownloadTest, APartFileWithoutTheRecordOfItsVersionStartsOver) {
    // Only the part file is written, with nothing that says which version its bytes belong to. The
    // request must then go out without a Range.
    EXPECT_TRUE(platform::writeFileAtomically(part(), "stale bytes from an older file", false));
    server.script().setReply("/pack.zip", ServerReply::text(kBody));
    Outcome outcome = download("pack.zip");
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(server.script().lastRequest("/pack.zip")->header("Range"), "");
    EXPECT_EQ(differenceFrom(destination(), kBody), "same");
}

TEST_F(FileDownloadTest, APartThatDoesNotContinueTheFileIsRefused) {
    EXPECT_TRUE(platform::writeFileAtomically(part(), std::string(100, 'x'), false));
    ServerReply wrong = ServerReply::text(kBody.substr(50), 206);
    // The range starts at 50 while the part file holds 100 bytes. Appending it would repeat 50
    // bytes and give 40050 instead of 40000.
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
    // Far below the 40000 bytes of the body, so the download has to fail and leave neither the
    // file nor a part of it.
    request.maxBytes = 1000;
    EXPECT_NE(download(request).error, "");
    EXPECT_FALSE(fs::exists(destination()));
    EXPECT_FALSE(fs::exists(part()));

    request.url = "file:///etc/passwd";
    // The cap goes back to 0 so that the second failure comes from the scheme and not from the
    // 1000 bytes above.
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
        // The bytes run through 23 letters from the seed: 'a' to 'w' for one version, 'A' to 'W'
        // for the other. The two differ at every position, so a single byte from the wrong version
        // is found.
        for (std::size_t i = 0; i < size; ++i) bytes += static_cast<char>(seed + i % 23);
        return bytes;
    }
    // The destination is the same on each call, which is how a second fetch finds the part file of
    // the first.
    Outcome fetch() {
        FileDownloadRequest request;
        request.url = hostile.url();
        request.destination = destination();
        return download(request);
    }
    // The validators an answer carries (empty: not sent).
    struct Validators {
        std::string etag, lastModified;
    };
    // The first download, cut short: a part file with the first bytes and the record of version 1.
    std::uint64_t cutFirstDownload(const Validators& first = {"\"v1\"", ""}) {
        hostile.serve(kFirst, first.etag, first.lastModified);
        // The server stays in this mode until answerWith is called again, so a caller has to
        // choose the next answer before it fetches again. The reply announces 22041 bytes and ends
        // after 11020, which the client must take as a failure.
        hostile.answerWith(nettest::HostileRangeServer::Answer::CutShort, 11020);
        EXPECT_NE(fetch().error, "");
        EXPECT_FALSE(fs::exists(destination()));
        // file_size would throw for a missing file. Callers check for 0 before they use the count
        // in an expected range.
        return fs::exists(part()) ? fs::file_size(part()) : 0;
    }

    // Both versions have the same length, so the total in a Content-Range can't tell them apart
    // and only the validators can.
    const std::string kFirst = version('a', 22041), kSecond = version('A', 22041);
    nettest::HostileRangeServer hostile;
};

// What "If-Range" names for a version: its strong ETag, else its date when it has no ETag; nothing
// (no range is asked) for a version known by a weak ETag.
std::string ifRangeFor(const std::string& etag, const std::string& lastModified) {
    if (etag.empty()) return lastModified;
    // A weak ETag gives nothing even when a date is known: W/"v1" with a date yields an empty
    // text, while an empty ETag with the same date yields the date.
    return etag.starts_with("W/") ? std::string() : etag;
}

// Each row: the validators of the first answer, the answer to the resume and the validators it
// carries, and whether the file changed on the server in between. None may be spliced: the download
// fails, leaves no part file, and the next try brings the current file whole; or, where the first
// answer named no version a range can ask for, the answer is taken as the current file, whole.
TEST_F(HostileRangeTest, WrongAnswersToAResumeKeepNoFile) {
    using Answer = nettest::HostileRangeServer::Answer;
    // One second is the smallest step such a date can show.
    const std::string date = "Tue, 15 Dec 2026 09:00:00 GMT", later = "Tue, 15 Dec 2026 09:00:01 GMT";
    const Validators v1{"\"v1\"", ""}, v2{"\"v2\"", ""};
    // Both weak versions carry the same date, so a download that fell back to the date would take
    // them for one version.
    const Validators weak1{"W/\"v1\"", date}, weak2{"W/\"v2\"", date};
    struct Case {
        const char* name;
        Validators first;
        Answer answer;
        // Picks the body served for the resume, and with it the body the last fetch of the case
        // must bring.
        bool fileChanged;
        Validators resumed;  // what the server sends with the resume's answer
    };
    const Case cases[] = {
        {"a part that ends halfway", v1, Answer::ShortRange, false, v1},
        {"an empty part", v1, Answer::EmptyPart, false, v1},
        {"no content", v1, Answer::NoContent, false, v1},
        {"a part of a file of another length", v1, Answer::WrongTotal, false, v1},
        {"a part of the changed file, If-Range ignored", v1, Answer::IgnoreIfRange, true, v2},
        {"a part of the changed file without a validator, If-Range ignored", v1, Answer::IgnoreIfRangeBare, true, v2},
        {"a part without a validator, even of the same file", v1, Answer::IgnoreIfRangeBare, false, v1},
        {"weak W/\"v1\" then a part with W/\"v2\" and the same date", weak1, Answer::IgnoreIfRange, true, weak2},
        {"a change within the same second: an honest server answers the date's If-Range with W/\"v2\"", weak1,
         Answer::Honest, true, weak2},
        {"the same strong ETag with another date", {"\"v1\"", date}, Answer::IgnoreIfRange, false, {"\"v1\"", later}},
        {"a part with an ETag where the first answer had only a date", {"", date}, Answer::IgnoreIfRange, true,
         {"\"v2\"", date}},
        {"W/\"v1\" and a date, then a part of the changed file with the same date and no ETag", weak1,
         Answer::IgnoreIfRange, true, {"", date}},
        {"\"v1\" and a date, then a part of the changed file with the same date and no ETag", {"\"v1\"", date},
         Answer::IgnoreIfRange, true, {"", date}},
        {"\"v1\" alone, then a part with a date and no ETag", v1, Answer::IgnoreIfRange, true, {"", date}},
        {"a part carrying the recorded ETag in its weak form", v1, Answer::IgnoreIfRange, false, {"W/\"v1\"", ""}},
        {"a date alone, then a part with another date", {"", date}, Answer::IgnoreIfRange, true, {"", later}},
        {"a part that starts before the part file's end", v1, Answer::WrongStart, false, v1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Counts on the case before having left neither a finished file nor a part file.
        const auto kept = cutFirstDownload(c.first);
        ASSERT_GT(kept, 0u);
        ASSERT_LE(kept, 11020u);
        // These validators also stay in force for the honest fetch at the end of the case.
        hostile.serve(c.fileChanged ? kSecond : kFirst, c.resumed.etag, c.resumed.lastModified);
        hostile.answerWith(c.answer);
        const Outcome outcome = fetch();
        const auto seen = hostile.seen();
        ASSERT_FALSE(seen.empty());
        const std::string ifRange = ifRangeFor(c.first.etag, c.first.lastModified);
        EXPECT_EQ(seen.back().ifRange, ifRange);
        if (ifRange.empty()) {
            // Nothing to resume: whatever is kept is the current file whole.
            EXPECT_EQ(seen.back().range, "");
            // Here the download may keep the answer or refuse it. If it keeps a file, it must be
            // the whole current one, and it is removed so that the fetch below can't pass on a
            // leftover.
            if (fs::exists(destination())) {
                EXPECT_EQ(differenceFrom(destination(), c.fileChanged ? kSecond : kFirst), "same");
                fs::remove(destination());
            }
        } else {
            EXPECT_EQ(seen.back().range, "bytes=" + std::to_string(kept) + "-");
            EXPECT_NE(outcome.error, "");
            EXPECT_FALSE(fs::exists(destination())) << (fs::exists(destination()) ? differenceFrom(destination(), kFirst) : "");
        }
        EXPECT_FALSE(fs::exists(part())) << "the next try starts over";
        std::cout << "[ resume ] " << c.name << ": " << (outcome.error.empty() ? "kept" : "refused (" + outcome.error + ")")
                  << "\n";
        // The next try of an honest server brings the current file whole.
        hostile.answerWith(Answer::Honest);
        EXPECT_EQ(fetch().error, "");
        EXPECT_EQ(differenceFrom(destination(), c.fileChanged ? kSecond : kFirst), "same");
        // An empty range shows that the file came from a fresh start and not from bytes kept after
        // the refusal.
        EXPECT_EQ(hostile.seen().back().range, "");
        fs::remove(destination());
    }
}

// A resume of the same version completes the file, whatever validators the version has; a weak
// ETag can't name the version in "If-Range" (and where an ETag is held a date must not stand for
// it), so that download starts over. A part may leave out the date when it carries the strong ETag.
TEST_F(HostileRangeTest, AResumeOfTheSameVersionCompletesTheFile) {
    using Answer = nettest::HostileRangeServer::Answer;
    const std::string date = "Tue, 15 Dec 2026 09:00:00 GMT";
    struct Case {
        const char* name;
        Validators version;
        // Whether the second request is expected to carry a Range.
        bool resumes;
        std::optional<Validators> part = std::nullopt;  // what the answer to the resume carries, when other
        Answer answer = Answer::Honest;
    };
    // In the last row the range is asked but the whole file comes back. It has to replace the kept
    // bytes: appended to 11020 of them it would make 33061 instead of 22041.
    const Case cases[] = {
        {"a strong ETag", {"\"v1\"", ""}, true},
        {"a strong ETag and a date", {"\"v1\"", date}, true},
        {"a weak ETag and a date", {"W/\"v1\"", date}, false},
        {"a date alone", {"", date}, true},
        {"a weak ETag alone", {"W/\"v1\"", ""}, false},
        {"a strong ETag and a date, the part carrying the ETag alone", {"\"v1\"", date}, true, Validators{"\"v1\"", ""}},
        {"a server that answers the range with the whole file", {"\"v1\"", date}, true, std::nullopt, Answer::WholeAlways},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto kept = cutFirstDownload(c.version);
        // This local hides the fixture's part(), which is why the check below goes through
        // this->part().
        const Validators part = c.part.value_or(c.version);
        hostile.serve(kFirst, part.etag, part.lastModified);
        hostile.answerWith(c.answer);
        EXPECT_EQ(fetch().error, "");
        EXPECT_EQ(differenceFrom(destination(), kFirst), "same");
        EXPECT_EQ(hostile.seen().back().range, c.resumes ? "bytes=" + std::to_string(kept) + "-" : "");
        EXPECT_FALSE(fs::exists(this->part()));
        fs::remove(destination());
    }
}

TEST_F(HostileRangeTest, AResumeAfterTheFileChangedStartsOverWithTheNewFile) {
    const auto kept = cutFirstDownload();
    ASSERT_GT(kept, 0u);
    // "v1" no longer matches, so the honest server ignores the range and sends the whole second
    // version as a 200.
    hostile.serve(kSecond, "\"v2\"");
    hostile.answerWith(nettest::HostileRangeServer::Answer::Honest);
    EXPECT_EQ(fetch().error, "");
    EXPECT_EQ(hostile.seen().back().ifRange, "\"v1\"");
    EXPECT_EQ(differenceFrom(destination(), kSecond), "same") << "no splice of two versions";
}

TEST_F(HostileRangeTest, AnHonestResumeCompletesTheFile) {
    const auto kept = cutFirstDownload();
    ASSERT_GT(kept, 0u);
    // Only the mode changes: body and ETag are still those of the first download. With 11020 bytes
    // kept, the answer is "bytes 11020-22040/22041", 11021 bytes long.
    hostile.answerWith(nettest::HostileRangeServer::Answer::Honest);
    const Outcome outcome = fetch();
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(differenceFrom(destination(), kFirst), "same");
    EXPECT_EQ(hostile.seen().back().range, "bytes=" + std::to_string(kept) + "-");
    EXPECT_FALSE(fs::exists(part()));
}

TEST_F(HostileRangeTest, ANoContentAnswerIsNoFile) {
    hostile.serve(kFirst, "\"v1\"");
    // 204 is a success status, yet it carries no body. It must end in an error and not in an empty
    // file.
    hostile.answerWith(nettest::HostileRangeServer::Answer::NoContent);
    EXPECT_NE(fetch().error, "");
    EXPECT_FALSE(fs::exists(destination()));
}

}  // namespace
