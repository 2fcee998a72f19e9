/*
 * Builds zip archives on disk, has ZipUnpacker unpack them into a target folder, then checks the
 * returned text, empty on success, and the files left under the home folder. Archives a normal zip
 * library can write come from writeZip; unusual or untruthful ones are built as strings by rawZip
 * and saved by writeBytes. A refusal must give an error holding an expected phrase and leave
 * nothing that leftOver reports. Cases in a loop share one archive path and one target, so the
 * target has to be gone before the next unpack, as an existing one is itself an error.
 */
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/foundation/HomeFolder.h"
#include "platform/foundation/ZipUnpacker.h"
#include "tests/platform/foundation/ZipFixture.h"
#include "tests/support/TestEnvironment.h"

namespace fs = std::filesystem;
using platform::ZipLimits;
using platform::ZipUnpacker;
using testsupport::RawZipEntry;
using testsupport::RawZipOptions;
using testsupport::ZipFixtureEntry;

namespace {

// An archive written byte by byte, what it is, and a part of the error text it is refused with.
struct RefusedArchive {
    // Names the case in failure messages, since one loop runs them all.
    std::string what;
    // The archive's bytes themselves, not a path to them.
    std::string archive;
    // Must not be empty: an empty text is found in any string, so the check would pass even for an
    // archive that unpacked.
    std::string error;
};

class ZipUnpackerTest : public testsupport::PlatformTest {
protected:
    // Each archive is refused whole, with its error: no target, no staging folder.
    void expectEachRefused(const std::vector<RefusedArchive>& cases) const;
    fs::path archive() const { return home() / "pack.zip"; }
    fs::path target() const { return home() / "work" / "Package"; }
    void SetUp() override {
        PlatformTest::SetUp();
        // The target's parent exists before each test, but not the target.
        fs::create_directories(home() / "work");
    }
    // Everything under the home folder but the archive itself.
    std::vector<std::string> leftOver() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(home())) {
            // Skipping the work folder drops only its own name; the iterator still goes down into
            // it. So a target, or a staging folder beside it, is reported as "work/...".
            if (entry.path() == archive() || entry.path() == home() / "work") continue;
            const auto relative = fs::relative(entry.path(), home()).string();
            // Matches by prefix, so these folders' contents are left out along with the folders.
            if (relative.starts_with("Documents") || relative.starts_with("Library")) continue;
            names.push_back(relative);
        }
        // In the order the file system gives, which is unspecified: a caller expecting several
        // names sorts them first.
        return names;
    }
};

// Bytes that don't pack, the same for the same seed.
std::string unpackableBytes(std::size_t size, std::uint32_t seed) {
    std::string bytes(size, '\0');
    // A linear congruential generator that relies on unsigned wrap-around at 32 bits. The top byte
    // is taken because the low bits of such a generator repeat after short periods, which deflate
    // could pack.
    for (char& c : bytes) c = static_cast<char>((seed = seed * 1664525u + 1013904223u) >> 24);
    return bytes;
}

std::string contents(const fs::path& path) {
    std::string bytes;
    platform::readFile(path, bytes);
    return bytes;
}

TEST_F(ZipUnpackerTest, AGoodArchiveUnpacksWithCleanNamesAndSkipsFoldersAndLinks) {
    // The file in sub comes before the entry for sub itself, so the folder has to be made for the
    // file's sake. The last entry's mode marks it as a symbolic link, and its data is the path it
    // would lead to.
    ASSERT_TRUE(testsupport::writeZip(archive(), {{"a.png", "first"},
                                                  {"./sub//b.png", "second"},
                                                  {"sub/", "", 040755},
                                                  {"link.png", "/etc/passwd", 0120777}}));
    EXPECT_EQ(ZipUnpacker().unpack(archive(), target()), "");
    EXPECT_EQ(contents(target() / "a.png"), "first");
    EXPECT_EQ(contents(target() / "sub" / "b.png"), "second");
    // symlink_status looks at the link itself. A plain exists would follow it, and miss a link
    // whose destination isn't there.
    EXPECT_FALSE(fs::exists(fs::symlink_status(target() / "link.png")));
    std::vector<std::string> expected{"work/Package", "work/Package/a.png", "work/Package/sub", "work/Package/sub/b.png"};
    auto left = leftOver();
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, expected) << "no staging folder stays beside the target";
}

TEST_F(ZipUnpackerTest, EntryNamesAreNormalisedOrRefused) {
    // No value means refused. A ".." part is refused even where the path would stay inside, as in
    // "a/../b.png", while "..png" is kept: its dots only begin a longer name.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
        {"a.png", "a.png"},      {"./a//b/./c.png", "a/b/c.png"}, {"../x.png", std::nullopt},
        {"a/../b.png", std::nullopt}, {"/abs.png", std::nullopt},  {"a\\b.png", std::nullopt},
        {"C:x.png", std::nullopt}, {"", std::nullopt},             {"a/..", std::nullopt},
        {"..png", "..png"},       {std::string("a\nb"), std::nullopt},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(ZipUnpacker::normalisedEntryName(name), expected) << name;
}

// Each hostile archive is refused whole: no target, no staging folder, nothing outside it.
TEST_F(ZipUnpackerTest, HostileArchivesLeaveNothingBehind) {
    struct Case {
        std::string what;
        std::vector<ZipFixtureEntry> entries;
        std::string error;  // a part of the error text
    };
    // Where a good entry comes first, anything unpacked from it must be gone as well. The entry
    // with a given checksum is stored unpacked, so only the checksum is wrong. "a.png" and
    // "./a.png" differ in the archive but normalise to one path.
    const std::vector<Case> cases{
        {"a parent reference", {{"good.png", "ok"}, {"../x.png", "escape"}}, "outside"},
        {"an absolute name", {{"good.png", "ok"}, {"/abs.png", "escape"}}, "outside"},
        {"a backslash", {{"good.png", "ok"}, {"a\\b.png", "escape"}}, "outside"},
        {"a drive letter", {{"C:/x.png", "escape"}}, "outside"},
        {"a wrong checksum", {{"good.png", "ok"}, {"bad.png", "payload", 0100644, 0x12345678u}}, "checksum"},
        {"a name twice", {{"a.png", "one"}, {"./a.png", "two"}}, "can't be written"},
    };
    for (const auto& [what, entries, expected] : cases) {
        fs::remove(archive());
        ASSERT_TRUE(testsupport::writeZip(archive(), entries)) << what;
        const std::string error = ZipUnpacker().unpack(archive(), target());
        EXPECT_NE(error.find(expected), std::string::npos) << what << ": " << error;
        EXPECT_EQ(leftOver(), std::vector<std::string>{}) << what;
        EXPECT_FALSE(fs::exists(home() / "x.png"));
    }
}

TEST_F(ZipUnpackerTest, TooManyEntriesAreRefused) {
    std::vector<ZipFixtureEntry> entries;
    // The names all differ and the data is one byte each, so neither a clash nor the size can be
    // the cause of the refusal.
    for (int i = 0; i < 10000; ++i) entries.push_back({"s" + std::to_string(i) + ".png", "x"});
    ASSERT_TRUE(testsupport::writeZip(archive(), entries));
    const std::string error = ZipUnpacker().unpack(archive(), target());
    EXPECT_NE(error.find("10000 entries"), std::string::npos) << error;
    EXPECT_EQ(leftOver(), std::vector<std::string>{});
}

TEST_F(ZipUnpackerTest, ASmallArchiveUnpackingToAGigabyteIsRefused) {
    // 64 entries of 16 MiB make 1 GiB. Deflate packs zeros about 1000 to 1, so each entry takes
    // some 16 KB and the archive about 1 MB.
    ASSERT_TRUE(testsupport::writeZeroBomb(archive(), 64, 16u * 1024 * 1024));
    // Checks the test's own premise: an archive that wasn't small wouldn't show that density is
    // what gets refused.
    EXPECT_LT(fs::file_size(archive()), 2u * 1024 * 1024);
    const std::string error = ZipUnpacker().unpack(archive(), target());
    EXPECT_NE(error.find("densely"), std::string::npos) << error;
    EXPECT_EQ(leftOver(), std::vector<std::string>{});
}

// A picture whose first part is one flat colour packs that part far better than the rest: the whole
// entry's density is what counts, not that of its start.
TEST_F(ZipUnpackerTest, AnEntryWhoseStartPacksFarBetterThanTheRestUnpacks) {
    std::string picture(1024 * 1024, '\0');
    std::uint32_t state = 3;
    // The added megabyte starts as zeros and is then overwritten with noise. The first half packs
    // about 1000 to 1 and the second hardly at all, so the whole entry comes to about 2 to 1.
    picture.resize(2 * 1024 * 1024);
    for (std::size_t i = 1024 * 1024; i < picture.size(); ++i)
        picture[i] = static_cast<char>((state = state * 1664525u + 1013904223u) >> 24);
    ASSERT_TRUE(testsupport::writeZip(archive(), {{"flat-then-noisy.png", picture}}));
    EXPECT_EQ(ZipUnpacker().unpack(archive(), target()), "");
    EXPECT_EQ(contents(target() / "flat-then-noisy.png"), picture);
}

TEST_F(ZipUnpackerTest, TheTotalCapCountsTheBytesThatComeOut) {
    const std::string noise = unpackableBytes(300 * 1024, 1);
    ASSERT_TRUE(testsupport::writeZip(archive(), {{"a.png", noise}, {"b.png", noise}, {"c.png", noise}}));
    ZipLimits limits;
    // Three entries of 300 KiB make 900 KiB. Two fit under 800 KiB with 600, so it is the third
    // that crosses the cap; noise keeps density out of it.
    limits.maxTotalBytes = 800 * 1024;
    EXPECT_NE(ZipUnpacker(limits).unpack(archive(), target()).find("more than"), std::string::npos);
    EXPECT_EQ(leftOver(), std::vector<std::string>{});
    // Now 900 KiB fits under 1024. The same target is used again, which works only because the
    // refusal left none behind.
    limits.maxTotalBytes = 1024 * 1024;
    EXPECT_EQ(ZipUnpacker(limits).unpack(archive(), target()), "");
}

TEST_F(ZipUnpackerTest, TruncatedOrMissingArchivesFail) {
    ASSERT_TRUE(testsupport::writeZip(archive(), {{"a.png", std::string(5000, 'a')}, {"b.png", "b"}}));
    const auto size = fs::file_size(archive());
    // The sizes must fall, as each cut is made to the file already cut and resize_file would fill
    // a longer one with zeros. The first cut lands inside the 22-byte end record, the second loses
    // that record whole, and the third leaves less than one local header.
    for (auto keep : {size - 10, size / 2, std::uintmax_t{10}}) {
        fs::resize_file(archive(), keep);
        EXPECT_NE(ZipUnpacker().unpack(archive(), target()), "") << keep;
        EXPECT_EQ(leftOver(), std::vector<std::string>{}) << keep;
    }
    fs::remove(archive());
    EXPECT_NE(ZipUnpacker().unpack(archive(), target()), "");
}

TEST_F(ZipUnpackerTest, AnExistingTargetIsLeftAlone) {
    ASSERT_TRUE(testsupport::writeZip(archive(), {{"a.png", "new"}}));
    fs::create_directories(target());
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // unpacking starts.
    std::ofstream(target() / "old.png") << "old";
    EXPECT_NE(ZipUnpacker().unpack(archive(), target()), "");
    EXPECT_EQ(contents(target() / "old.png"), "old");
    // The new entry must not be merged into the folder that was there.
    EXPECT_FALSE(fs::exists(target() / "a.png"));
}

void writeBytes(const fs::path& path, const std::string& bytes) {
    // Truncating matters when archives follow one another at the same path: a shorter one would
    // otherwise keep the tail of the one before. The stream closes with the statement, so the
    // bytes can be read at once.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

void ZipUnpackerTest::expectEachRefused(const std::vector<RefusedArchive>& cases) const {
    for (const auto& c : cases) {
        writeBytes(archive(), c.archive);
        fs::remove_all(target());  // should an earlier case have been unpacked
        const std::string error = ZipUnpacker().unpack(archive(), target());
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
        // This covers the target too, since leftOver skips only the work folder's own name.
        EXPECT_EQ(leftOver(), std::vector<std::string>{}) << c.what;
    }
}

// Archives written by other tools, in forms a pack may come in: each unpacks whole, byte for byte.
TEST_F(ZipUnpackerTest, ArchivesOfOtherWritersUnpackExactly) {
    const std::string photo = [] {
        std::string bytes(70'000, '\0');
        // The values run from 0 to 250 and repeat every 251 bytes; i = 9 gives 279 % 251 = 28. A
        // piece lost or moved by anything but a multiple of 251 shows up in the comparison.
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31 % 251);
        return bytes;
    }();
    auto zip64 = [&] {
        auto entry = testsupport::rawEntry("big.png", photo);
        // 70,000 bytes would fit the ordinary fields, but this puts 0xFFFFFFFF there and the real
        // sizes in the extra field, which the reader must then use.
        entry.zip64 = true;
        return entry;
    };
    // Stored data has no end mark of its own, unlike deflated data, so with zeros in the local
    // header its length has to come from the directory.
    auto described = [&](std::uint16_t method) {
        auto entry = testsupport::rawEntry("later.png", photo, method);
        entry.flags = 8;  // checksum and sizes after the data, and in the directory
        return entry;
    };
    auto withMode = [&](std::uint32_t mode) {
        auto entry = testsupport::rawEntry("plain.png", photo);
        // Only permission bits are set, such as 0600, with nothing to say "regular file". Such an
        // entry must be unpacked, not skipped like a link or folder.
        entry.externalAttributes = mode << 16;
        return entry;
    };
    struct Case {
        std::string what;
        std::string archive;
    };
    // 65,535 is the most the comment's two-byte length can hold, which puts the end record as far
    // from the file's end as it can be. The stub is 17 bytes long and the offsets rawZip writes
    // don't count it, so the reader has to allow for the shift.
    const std::vector<Case> cases{
        {"zip64 sizes and end record", testsupport::rawZip({zip64()}, {"", std::nullopt, true})},
        {"zip64 sizes with a data descriptor", testsupport::rawZip({[&] {
             auto entry = zip64();
             entry.flags = 8;
             return entry;
         }()}, {"", std::nullopt, true})},
        {"a comment of 65,535 bytes", testsupport::rawZip({testsupport::rawEntry("big.png", photo)},
                                                          {std::string(65'535, 'c'), std::nullopt, false})},
        {"a data descriptor after deflated data", testsupport::rawZip({described(8)})},
        {"a data descriptor after stored data", testsupport::rawZip({described(0)})},
        {"a Unix mode without file-type bits", testsupport::rawZip({withMode(0600)})},
        {"stub bytes before the archive", "#!/bin/sh\nexit 0\n" + testsupport::rawZip({testsupport::rawEntry("big.png", photo)})},
    };
    for (const auto& c : cases) {
        writeBytes(archive(), c.archive);
        fs::remove_all(target());
        EXPECT_EQ(ZipUnpacker().unpack(archive(), target()), "") << c.what;
        std::vector<std::string> files;
        // With an error code, a missing target gives an empty walk instead of an exception; the
        // count below then fails and names the case.
        std::error_code ec;
        for (const auto& entry : fs::recursive_directory_iterator(target(), ec)) {
            files.push_back(entry.path().filename().string());
            EXPECT_EQ(contents(entry.path()), photo) << c.what;
        }
        // Without the count, an empty target would pass, as the loop would compare nothing.
        EXPECT_EQ(files.size(), 1u) << c.what;
    }
}

// Archives whose directory or data lie are refused whole: no target, no staging folder.
TEST_F(ZipUnpackerTest, ArchivesThatLieAboutTheirEntriesAreRefused) {
    const std::string photo = unpackableBytes(50'000, 7);
    const std::string zeros(12u * 1024 * 1024, '\0');
    // Starts from a well-formed entry and applies one change, so whatever the change leaves alone
    // is still right.
    auto entry = [&](auto change) {
        auto e = testsupport::rawEntry("bad.png", photo);
        change(e);
        return e;
    };
    // Flipping one bit of the checksum is enough to make it wrong. Where both size and checksum
    // are wrong, the length is what must be reported. The bzip2 and encrypted entries keep their
    // plain deflated data: the method number and the flag alone must lead to the refusal. The
    // count in the end record is changed while the directory still lists both entries.
    const std::vector<RefusedArchive> cases{
        {"a wrong checksum after a data descriptor",
         testsupport::rawZip({entry([](RawZipEntry& e) { e.flags = 8; e.crc ^= 1; })}), "checksum"},
        {"a wrong checksum and a larger declared size",
         testsupport::rawZip({entry([](RawZipEntry& e) { e.uncompressedSize += 1000; e.crc ^= 1; })}), "shorter"},
        {"a larger declared size for stored data",
         testsupport::rawZip({entry([&](RawZipEntry& e) { e.method = 0; e.data = photo; e.uncompressedSize += 10; })}),
         "sizes differ"},
        {"a smaller declared size",
         testsupport::rawZip({entry([](RawZipEntry& e) { e.uncompressedSize -= 1000; })}), "longer"},
        {"a bzip2 entry", testsupport::rawZip({entry([](RawZipEntry& e) { e.method = 12; })}), "\"bad.png\" is packed with bzip2"},
        {"an encrypted entry", testsupport::rawZip({entry([](RawZipEntry& e) { e.flags = 1; })}), "encrypted"},
        {"a dense entry declaring a large packed size",
         testsupport::rawZip({[&] {
             auto e = testsupport::rawEntry("bomb.png", zeros);
             // 12 MiB of zeros pack to about 12 KB, and the padding raises the packed size to
             // exactly 1 MiB. The declared sizes then show a mild 12 to 1, so the density has to
             // be judged by the packed bytes really used.
             e.padding = std::string(1024 * 1024 - e.data.size(), 'x');
             return e;
         }()}),
         "densely"},
        {"an end record counting fewer entries than the directory",
         testsupport::rawZip({testsupport::rawEntry("a.png", photo), testsupport::rawEntry("b.png", photo)},
                             {"", std::uint16_t{1}, false}),
         "more entries"},
        {"an end record counting more entries than the directory",
         testsupport::rawZip({testsupport::rawEntry("a.png", photo), testsupport::rawEntry("b.png", photo)},
                             {"", std::uint16_t{3}, false}),
         "entries"},
    };
    expectEachRefused(cases);
}

// Directory entries that share packed data, or whose local header names another file, would unpack
// the same bytes many times over (a small archive filling the disk within every entry's density):
// they are refused before anything is written.
TEST_F(ZipUnpackerTest, EntriesSharingTheirDataOrNamedOtherwiseLocallyAreRefused) {
    const std::string noise = unpackableBytes(64 * 1024, 11);
    // Stored, not deflated, so each entry's density is 1 and can't be the reason for a refusal.
    const RawZipEntry first = testsupport::rawEntry("e0.png", noise, 0);
    // A thousand names for one stored entry: 64 MB out of an archive of about 120 KB.
    std::vector<RawZipEntry> thousand{first};
    for (int i = 1; i < 1000; ++i) {
        RawZipEntry copy = first;
        copy.name = "e" + std::to_string(i) + ".png";
        // Offset 0 is where the first entry's local header lies, as it is written first. No record
        // is written for an entry with pointsAt set, so each copy adds only a directory entry.
        copy.pointsAt = 0;
        thousand.push_back(copy);
    }
    // The same name twice for one entry.
    RawZipEntry again = first;
    // The name matches the local header this time, so the comparison of names finds nothing and
    // the shared bytes themselves must be noticed.
    again.pointsAt = 0;
    // A stored entry whose data is another entry's local header and data, which the directory
    // points into: each entry's own header names it rightly.
    RawZipEntry inner = testsupport::rawEntry("inner.png", noise, 0);
    const RawZipEntry outer = testsupport::rawEntry("outer.png", testsupport::localRecord(inner), 0);
    // The outer entry starts at offset 0 with a 30-byte fixed header, its 9-byte name and no extra
    // field, so its data, and with it the inner local header, begins at 39.
    inner.pointsAt = 30 + outer.name.size();
    RawZipEntry renamed = testsupport::rawEntry("shown.png", noise);
    // Only the local header gets this name; the directory, and so the expected error, says
    // "shown.png".
    renamed.localName = "hidden.png";
    const std::vector<RefusedArchive> cases{
        {"a thousand directory entries for one local header", testsupport::rawZip(thousand), "named otherwise"},
        {"one local header listed twice under its name", testsupport::rawZip({first, again}), "overlap"},
        {"an entry inside another entry's data", testsupport::rawZip({outer, inner}), "overlap"},
        {"a local header naming another file", testsupport::rawZip({renamed}), "\"shown.png\" is named otherwise"},
    };
    expectEachRefused(cases);
    // Each part on its own unpacks.
    writeBytes(archive(), testsupport::rawZip({outer, testsupport::rawEntry("inner.png", noise, 0)}));
    fs::remove_all(target());
    // The outer entry still carries a whole local record as its data, but the inner one now has a
    // record of its own. Holding zip bytes is therefore no reason for refusal; pointing into them
    // is.
    EXPECT_EQ(ZipUnpacker().unpack(archive(), target()), "");
    EXPECT_EQ(contents(target() / "inner.png"), noise);
}

}  // namespace
