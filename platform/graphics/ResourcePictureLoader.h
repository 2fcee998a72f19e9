#pragma once
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"

namespace platform {

// Finds and decodes the pictures the screens name among the application's resources: "name@3x.png"
// first on a screen of scale 3, then "name@2x.png", "name.png" and "name.jpg" (a name with an
// extension is looked up as given, with the same scale suffixes). A name that no file answers (or
// whose files do not decode) is written to the log once, so that a screen that shows nothing says why.
class ResourcePictureLoader {
public:
    struct Candidate {
        std::string name;  // resource name without the type
        std::string type;
        double scale;
    };
    // The files tried for `name`, in order, on a screen of `screenScale`.
    static std::vector<Candidate> candidates(const std::string& name, double screenScale);

    // The picture, or the null picture (logged the first time for each name).
    Image load(const std::string& name);

private:
    void reportOnce(const std::string& name, const std::string& line);

    std::mutex mutex_;
    std::set<std::string> reported_;
};

}  // namespace platform
