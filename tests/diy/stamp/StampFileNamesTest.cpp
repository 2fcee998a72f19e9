/*
 * Checks how a sticker address becomes a file name and a pack folder name on disk, with a table
 * that runs each address through both functions. An unusable last part must give the MD5 of the
 * whole address instead, so that a name cannot climb out of its folder.
 */
#include <gtest/gtest.h>

#include "diy/stamp/StampFileNames.h"
#include "platform/crypto/Digest.h"

namespace {

using platform::crypto::md5Hex;

TEST(StampFileNamesTest, NamesComeFromTheLastPartOrTheAddressDigest) {
    const std::string longName = "http://h/" + std::string(300, 'a') + ".png";
    struct Case {
        std::string url;
        std::string file;
        std::string folder;
    };
    // The query and fragment are cut and escapes are decoded once. "%2e%2e.png" becomes "...png",
    // a legal file name, but without ".png" it is "..", the parent folder, so the folder name
    // falls back to the digest.
    const std::vector<Case> cases{
        {"http://h/s/abc.png", "abc.png", "abc"},
        {"http://h/s/abc_pack.zip", "abc_pack.zip", "abc_pack"},
        {"http://h/s/i.png?x=/..", "i.png", "i"},
        {"http://h/s/i.png#/../../x", "i.png", "i"},
        {"", md5Hex(""), md5Hex("")},
        {"http://h/s/", md5Hex("http://h/s/"), md5Hex("http://h/s/")},
        {"http://h/s/..", md5Hex("http://h/s/.."), md5Hex("http://h/s/..")},
        {"http://h/s/...png", "...png", md5Hex("http://h/s/...png")},
        {"http://h/s/%2e%2e.png", "...png", md5Hex("http://h/s/%2e%2e.png")},
        {"http://h/s/%2e%2e", md5Hex("http://h/s/%2e%2e"), md5Hex("http://h/s/%2e%2e")},
        {"http://h/s/a%2fb.png", md5Hex("http://h/s/a%2fb.png"), md5Hex("http://h/s/a%2fb.png")},
        {"http://h/s/a%252e.png", md5Hex("http://h/s/a%252e.png"), md5Hex("http://h/s/a%252e.png")},
        {"http://h/s/贴纸.png", md5Hex("http://h/s/贴纸.png"), md5Hex("http://h/s/贴纸.png")},
        {longName, md5Hex(longName), md5Hex(longName)},
        {"http://h/s/noext", "noext", "noext"},
    };
    for (const auto& [url, file, folder] : cases) {
        EXPECT_EQ(stamp::fileNameFromUrl(url), file) << url;
        EXPECT_EQ(stamp::packFolderNameFromUrl(url), folder) << url;
    }
}

}  // namespace
