#pragma once
// What a screen says once a picture it saved to the photo album came back. Each screen has its own
// texts for a saved picture and a failed save; an album that refused for room says so instead, so
// that the person frees room rather than looking for a permission.
#include <optional>
#include <string>

class AlbumSaveMessage {
public:
    static constexpr const char* kNoRoom = "保存图片失败，手机存储空间不足";

    // `saved` with no error; kNoRoom when the album had no room for the picture; `failed` otherwise.
    static std::string text(const std::optional<std::string>& error, const std::string& saved, const std::string& failed);
};
