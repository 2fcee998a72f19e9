// Where the upload service keeps the pictures it took: in the data folder, or in memory up to a cap.
#include "tools/apiserver/PictureUploads.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using apiserver::PictureUploads;

TEST(PictureUploadsTest, WithAFolderPicturesAreKeptThereNotInMemory) {
    // A writable array, because mkdtemp replaces the X's in place; afterwards it holds the name of
    // the folder made.
    char pattern[] = "/tmp/picture-uploads-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    // This subfolder does not exist yet, so PictureUploads has to create it.
    const std::filesystem::path folder = std::filesystem::path(pattern) / "uploads";
    {
        // The inner block destroys this object before `restarted` opens the same folder, as a stop
        // and a new start would.
        PictureUploads uploads(folder);
        const std::string bytes(300 * 1024, 'p');
        auto record = uploads.add(7, bytes, 10, 10);
        ASSERT_TRUE(record);
        const std::string id = (*record)["picid"].get<std::string>();
        EXPECT_TRUE(std::filesystem::exists(folder / (id + ".jpg")));
        EXPECT_EQ(uploads.bytesInMemory(), 0u);
        // Only one file is stored per picture; the _b and _s names both give its bytes.
        EXPECT_EQ(uploads.bytesOf(id + "_b.jpg"), std::optional<std::string>(bytes));
        EXPECT_EQ(uploads.bytesOf(id + "_s.jpg"), std::optional<std::string>(bytes));
        // A name with a path in front finds nothing, even though it ends in that of a stored
        // picture.
        EXPECT_FALSE(uploads.bytesOf("../" + id + "_b.jpg"));
    }
    // A new start keeps the records and the files.
    PictureUploads restarted(folder);
    EXPECT_EQ(restarted.bytesInMemory(), 0u);
    // The one picture and the journal, which the loop skips.
    ASSERT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 2);
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name == PictureUploads::kJournalName) continue;
        // Cuts the four characters of ".jpg" to get back the id.
        const std::string id = name.substr(0, name.size() - 4);
        EXPECT_EQ(restarted.bytesOf(id + "_b.jpg"), std::optional<std::string>(std::string(300 * 1024, 'p')));
        EXPECT_TRUE(restarted.record(id, 7));
        // The picture was added by user 7, and the restarted service still refuses its record to
        // user 8.
        EXPECT_FALSE(restarted.record(id, 8));
    }
    std::filesystem::remove_all(pattern);
}

TEST(PictureUploadsTest, InMemoryTheOldestPicturesGoPastTheCap) {
    PictureUploads uploads;
    const std::string bytes(PictureUploads::kMaxPictureBytes, 'm');
    std::vector<std::string> ids;
    // Adds about twice what the cap allows, each picture as large as is accepted, so the first
    // ones must be dropped.
    for (std::size_t i = 0; i < 2 * PictureUploads::kMaxMemoryBytes / bytes.size(); ++i)
        ids.push_back((*uploads.add(7, bytes, 10, 10))["picid"].get<std::string>());
    EXPECT_LE(uploads.bytesInMemory(), PictureUploads::kMaxMemoryBytes);
    // A dropped picture loses its record as well as its bytes.
    EXPECT_FALSE(uploads.record(ids.front(), 7));
    EXPECT_FALSE(uploads.bytesOf(ids.front() + "_b.jpg"));
    EXPECT_TRUE(uploads.record(ids.back(), 7));
    EXPECT_FALSE(uploads.record(ids.back(), 8));  // another user's
}

}  // namespace
