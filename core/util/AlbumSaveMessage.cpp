/*
 * Compares the album's error with its no-room value; any other error gives the screen's own
 * failure text.
 */
#include "core/util/AlbumSaveMessage.h"

#include "platform/device/PhotoAlbum.h"

std::string AlbumSaveMessage::text(const std::optional<std::string>& error, const std::string& saved,
                                   const std::string& failed) {
    if (!error) return saved;
    return *error == platform::PhotoAlbum::kNoRoom ? std::string(kNoRoom) : failed;
}
