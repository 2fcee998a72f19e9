#pragma once
// The page files of downloads: {Library}/vcomics/{book}/{chapter}/{page id}, each holding the image
// bytes as received. The older root {Caches}/comics is read and removed, never written. At start it
// also marks and creates the sticker folders {Library}/stamps and {Library}/stampsdownloadstatus.
// Page ids name files only when they are decimal numbers; anything else is refused.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <utility>

class DEradazFileHelper {
public:
    // The shared instance. Its first call for a home folder marks the roots excluded from backup
    // (a folder that does not exist yet is marked at the next start) and creates the sticker folders.
    static DEradazFileHelper& getInstance();

    std::filesystem::path vComicsRootDirPath() const;
    std::filesystem::path comicsRootDirPath() const;

    // Writes a page atomically (a temporary file renamed into place), creating the book and chapter
    // folders on the way. False when the page id is not decimal or the write fails.
    [[nodiscard]] bool writePage(const std::string& data, long long bookID, long long partID, const std::string& pageID);
    // The page from the newer root, else from the older one; nothing when missing, empty or unreadable.
    std::optional<std::string> readPageByBookID(long long bookID, long long partID, const std::string& pageID);
    // Flushes the chapter's page files under the newer root, and its folders, to disk (pages are
    // written without a flush). True when every one was flushed, also when the chapter has none.
    [[nodiscard]] bool flushPartByBookID(long long bookID, long long partID);
    // Removes one page's file under both roots; true when either was removed.
    [[nodiscard]] bool removePageByBookID(long long bookID, long long partID, const std::string& pageID);
    // Removes the chapter's folder under both roots; true when either was removed.
    [[nodiscard]] bool removePartByBookID(long long bookID, long long partID);
    // Removes one file or folder with everything in it, only inside the page roots and the sticker
    // folders; false when nothing was removed.
    [[nodiscard]] bool removeDir(const std::filesystem::path& path);
    // Removes, under both roots, the chapter folders that no pair of `chapters` names (book, chapter),
    // and book folders left empty. Only real folders whose names are plain decimal ids are taken;
    // links and anything else are left as they are, and no link is followed. Returns how many
    // chapter folders went.
    int removeFoldersOfNoChapter(const std::set<std::pair<long long, long long>>& chapters);
    // The space used under both roots, as a size text.
    std::string getDownloadDirSpace();
    // The size of a folder itself plus that of every item in it; 0 for a missing path or a file.
    static std::uint64_t getDiskSpaceByDirName(const std::filesystem::path& path);

    // The CRC-32 of a page's bytes, as its row records it.
    static std::uint32_t crc32Of(const std::string& data);
    // True when a page id can name a file: decimal digits only.
    static bool isPageFileName(const std::string& pageID);

    DEradazFileHelper(const DEradazFileHelper&) = delete;
    DEradazFileHelper& operator=(const DEradazFileHelper&) = delete;

private:
    DEradazFileHelper() = default;
    void startIfNeeded();

    std::atomic<unsigned> startedGeneration_{~0u};
};
