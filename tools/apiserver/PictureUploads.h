#pragma once
// The pictures the upload service took: each a JPEG that decoded whole, under an id the server gave
// out, served back under "images/upload/<id>_s.jpg" and "images/upload/<id>_b.jpg". Posts name
// them by that id; a picture record a client makes up names nothing, and the ids are random (no
// client can guess another's). Each picture remembers the user who uploaded it: a post may name
// only its author's own pictures. Safe from any thread.
//
// With a folder, the pictures are kept there across restarts: each picture's record goes into the
// folder's journal, then its file is written, and only then is the upload answered; at start the
// records are read back (a record without its file, a kill between the two, is passed over). A
// picture file no record names is never removed: only a damaged journal makes one. The folder
// holds at most kMaxFolderBytes of pictures; past that, uploads are refused. Without a folder, the
// bytes are kept in memory up to kMaxMemoryBytes, past which the oldest pictures are forgotten.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "tools/apiserver/ChangeJournal.h"

namespace apiserver {

class PictureUploads {
public:
    // Pictures larger than this are refused, and so are pictures of more pixels on a side or in
    // all (a small file may announce a huge picture: decoding it would take that much memory).
    static constexpr std::size_t kMaxPictureBytes = 2 * 1024 * 1024;
    static constexpr int kMaxSide = 4096;
    static constexpr long long kMaxPixels = 12'000'000;
    // Pictures decoded at once; further uploads wait their turn (a decoder holds memory in
    // proportion to the picture's pixels).
    static constexpr std::ptrdiff_t kMaxConcurrentDecodes = 2;
    static constexpr std::size_t kMaxMemoryBytes = 64 * 1024 * 1024;
    static constexpr std::uintmax_t kMaxFolderBytes = 1024ull * 1024 * 1024;
    static constexpr const char* kJournalName = "pictures.journal";
    static constexpr const char* kPathPrefix = "/images/upload/";
    static constexpr const char* kUploadPath = "/QVL.FileUpload/api/Uploadapi/AddPic";

    // `folder` empty: pictures are kept in memory.
    explicit PictureUploads(std::filesystem::path folder = {});

    // The picture's width and height when the bytes decode whole as a JPEG within the caps.
    static std::optional<std::pair<int, int>> jpegSize(const std::string& bytes);

    // Keeps a checked picture of the user; its record {"picid", "width", "height", "smallpicture",
    // "bigpicture"} with relative addresses. Nothing when it can't be kept.
    std::optional<nlohmann::json> add(long long uploader, const std::string& jpeg, int width, int height);
    // The record given out under the id to the user, or nothing (no such picture, or another
    // user's).
    std::optional<nlohmann::json> record(const std::string& picid, long long uploader) const;
    // The bytes of "<id>_s.jpg" or "<id>_b.jpg" (a path's last segment), or nothing.
    std::optional<std::string> bytesOf(const std::string& fileName) const;
    // The bytes held in memory (none when pictures go to a folder).
    std::size_t bytesInMemory() const;

private:
    struct Picture {
        nlohmann::json record;
        long long uploader = 0;
        std::string bytes;  // in memory only
    };
    std::filesystem::path fileOf(const std::string& picid) const;
    static nlohmann::json recordOf(const std::string& picid, int width, int height);
    // Reads the kept records back and removes what interrupted writes of picture files left.
    void load();

    const std::filesystem::path folder_;
    ChangeJournal journal_;
    std::uintmax_t folderBytes_ = 0;
    mutable std::mutex mutex_;
    std::map<std::string, Picture> pictures_;
    std::deque<std::string> memoryOrder_;  // ids of pictures in memory, oldest first
    std::size_t memoryBytes_ = 0;
};

}  // namespace apiserver
