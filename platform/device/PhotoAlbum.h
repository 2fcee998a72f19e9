#pragma once
// The device's photo album. On the headless platform the album is the folder "PhotoAlbum" inside
// the home folder, and each saved picture is one file in it. Whether the application may write to
// the album is configuration (granted by default), set by tests and the program entry as a phone's
// privacy setting would be. Saving completes on the main loop: with no error, or with the text of
// why it failed (access refused, no room, the album held by another save, the file not written).
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class PhotoAlbum {
public:
    using Completion = std::function<void(const std::optional<std::string>& error)>;

    static constexpr const char* kFolderName = "PhotoAlbum";
    static constexpr const char* kAccessRefused = "The user has refused the application access to the photo album.";
    // Another process's save has held the album for seconds (a process stopped while saving).
    static constexpr const char* kBusy = "The photo album is held by another program's save.";
    // The device has no room left for the picture.
    static constexpr const char* kNoRoom = "The device has no room left for the picture.";

    PhotoAlbum() = delete;

    static bool isAccessGranted();
    static void setAccessGranted(bool granted);

    // The album's folder (it may not exist before the first picture).
    static std::filesystem::path folder();

    // Saves encoded picture bytes ("png" or "jpg" names the extension; anything else is saved as
    // "png") as a new file "IMG_0001.png", "IMG_0002.png", …, numbered on from the highest number in
    // the album whatever its extension ("IMG_0007.jpeg" is followed by "IMG_0008.png"); past the
    // highest number there is (999,999) the lowest free one is taken, and the album is full only
    // when every number is. A save never replaces a file: it takes a number no file of any
    // extension has, the saves of other processes on the same album included; a save waits a few
    // seconds at most for another process's save to finish, then fails (`kBusy`). A save that was
    // killed before its file took its name leaves a temporary file, which the next save of any
    // process removes. The write runs off the main thread; the completion comes on the main loop.
    static void savePicture(std::string bytes, const std::string& extension, Completion completion);

    // The album's pictures, by name.
    static std::vector<std::filesystem::path> savedPictures();

    // Access granted again (the album's files stay in their home folder).
    static void resetForTesting();
};

}  // namespace platform
