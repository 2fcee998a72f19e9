// Where the upload service keeps the pictures it took: in the data folder, or in memory up to a cap.
#include "tools/apiserver/PictureUploads.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using apiserver::PictureUploads;

TEST(PictureUploadsTest, WithAFolderPicturesAreKeptThereNotInMemory) {
    char pattern[] = "/tmp/picture-uploads-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path folder = std::filesystem::path(pattern) / "uploads";
    {
        PictureUploads uploads(folder);
        const std::string bytes(300 * 1024, 'p');
        auto record = uploads.add(7, bytes, 10, 10);
        ASSERT_TRUE(record);
        const std::string id = (*record)["picid"].get<std::string>();
        EXPECT_TRUE(std::filesystem::exists(folder / (id + ".jpg")));
        EXPECT_EQ(uploads.bytesInMemory(), 0u);
        EXPECT_EQ(uploads.bytesOf(id + "_b.jpg"), std::optional<std::string>(bytes));
        EXPECT_EQ(uploads.bytesOf(id + "_s.jpg"), std::optional<std::string>(bytes));
        EXPECT_FALSE(uploads.bytesOf("../" + id + "_b.jpg"));
    }
    // A new start forgets the records, and with them the files.
    PictureUploads restarted(folder);
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    std::filesystem::remove_all(pattern);
}

TEST(PictureUploadsTest, InMemoryTheOldestPicturesGoPastTheCap) {
    PictureUploads uploads;
    const std::string bytes(PictureUploads::kMaxPictureBytes, 'm');
    std::vector<std::string> ids;
    for (std::size_t i = 0; i < 2 * PictureUploads::kMaxMemoryBytes / bytes.size(); ++i)
        ids.push_back((*uploads.add(7, bytes, 10, 10))["picid"].get<std::string>());
    EXPECT_LE(uploads.bytesInMemory(), PictureUploads::kMaxMemoryBytes);
    EXPECT_FALSE(uploads.record(ids.front(), 7));
    EXPECT_FALSE(uploads.bytesOf(ids.front() + "_b.jpg"));
    EXPECT_TRUE(uploads.record(ids.back(), 7));
    EXPECT_FALSE(uploads.record(ids.back(), 8));  // another user's
}

}  // namespace
