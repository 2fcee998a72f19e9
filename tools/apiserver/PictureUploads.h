#pragma once
// The pictures the upload service took: each a JPEG that decoded whole, under an id the server gave
// out, served back under "images/upload/<id>_s.jpg" and "images/upload/<id>_b.jpg". Posts name
// them by that id; a picture record a client makes up names nothing. Safe from any thread.
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace apiserver {

class PictureUploads {
public:
    // Pictures larger than this are refused, and so are pictures of more pixels on a side or in
    // all (a small file may announce a huge picture: decoding it would take that much memory).
    static constexpr std::size_t kMaxPictureBytes = 2 * 1024 * 1024;
    static constexpr int kMaxSide = 4096;
    static constexpr long long kMaxPixels = 12'000'000;
    static constexpr const char* kPathPrefix = "/images/upload/";

    // The picture's width and height when the bytes decode whole as a JPEG within the caps.
    static std::optional<std::pair<int, int>> jpegSize(const std::string& bytes);

    // Keeps a checked picture; its record {"picid", "width", "height", "smallpicture",
    // "bigpicture"} with relative addresses.
    nlohmann::json add(std::string jpeg, int width, int height);
    // The record given out under the id, or nothing.
    std::optional<nlohmann::json> record(const std::string& picid) const;
    // The bytes of "<id>_s.jpg" or "<id>_b.jpg" (a path's last segment), or nothing.
    std::optional<std::string> bytesOf(const std::string& fileName) const;

private:
    struct Picture {
        nlohmann::json record;
        std::string bytes;
    };
    mutable std::mutex mutex_;
    std::map<std::string, Picture> pictures_;
    long long nextId_ = 1;
};

}  // namespace apiserver
