/*
 * Turns a picture's name into an ordered list of files, and answers the first that is both found
 * in the bundle and decoded. A file that fails to decode does not end the search, so the log is
 * written only after the last candidate.
 */
#include "platform/graphics/ResourcePictureLoader.h"

#include "platform/device/Screen.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/ImageCodec.h"

namespace platform {

std::vector<ResourcePictureLoader::Candidate> ResourcePictureLoader::candidates(const std::string& name,
                                                                                double screenScale) {
    std::filesystem::path asGiven(name);
    std::vector<std::string> types = {"png", "jpg"};
    std::string stem = name;
    if (asGiven.has_extension()) {
        types = {asGiven.extension().string().substr(1)};
        stem = asGiven.replace_extension().string();
    }
    std::vector<Candidate> out;
    // Suffixed names are tried with the first type alone, so a bare name has no "@2x.jpg"
    // candidate.
    if (screenScale >= 3) out.push_back({stem + "@3x", types.front(), 3.0});
    out.push_back({stem + "@2x", types.front(), 2.0});
    for (const auto& type : types) out.push_back({stem, type, 1.0});
    return out;
}

Image ResourcePictureLoader::load(const std::string& name) {
    std::string failure;
    for (const Candidate& c : candidates(name, Screen::scale())) {
        auto path = Bundle::pathForResource(c.name, c.type);
        if (!path) continue;
        ImageCodec::Options options;
        options.scale = c.scale;
        ImageCodec::Result r = ImageCodec::decodeFile(*path, options);
        if (r.ok()) return r.image;
        // Keeps the first failure, which belongs to the most preferred file found.
        if (failure.empty()) failure = path->filename().string() + ": " + r.error;
    }
    if (failure.empty()) reportOnce(name, "picture \"" + name + "\" is missing from the resources");
    else reportOnce(name, "picture \"" + name + "\" cannot be read (" + failure + ")");
    return {};
}

void ResourcePictureLoader::reportOnce(const std::string& name, const std::string& line) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // insert answers false in `second` for a name already reported; the lock is let go before
        // the log is written.
        if (!reported_.insert(name).second) return;
    }
    Log::line(line);
}

}  // namespace platform
