#include "app/Screenshot.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "app/Interruption.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/PangoText.h"
#include "platform/ui/ViewRenderer.h"

void setUpGraphics() {
    platform::PangoTextMeasurer::install();
    platform::ImageCodec::installNamedLoader();
}

bool writeScreenshot(const std::string& path) {
    const auto folder = std::filesystem::path(path).parent_path();
    if (const std::string problem = readyFolder(folder.empty() ? "." : folder); !problem.empty()) {
        std::fprintf(stderr, "comicreader: could not write the screenshot %s: %s\n", path.c_str(), problem.c_str());
        return false;
    }
    bool written = false;
    {
        const Interruption::Hold whole;
        written = platform::ui::ViewRenderer::writeScreenPNG(path);
    }
    if (!written) {
        std::fprintf(stderr, "comicreader: could not write the screenshot %s\n", path.c_str());
        return false;
    }
    std::printf("screenshot: %s\n", path.c_str());
    return true;
}

namespace {

std::string nameOf(const std::filesystem::path& folder) {
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(folder, ec);
    return (ec ? folder : absolute).string();
}

}  // namespace

std::string folderProblem(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const std::string name = nameOf(folder);
    if (fs::exists(folder, ec)) {
        if (!fs::is_directory(folder, ec)) return name + " is not a folder";
        if (::access(folder.c_str(), W_OK | X_OK) != 0) return "the folder " + name + " can't be written: " + std::strerror(errno);
        return {};
    }
    // A missing folder is made where its nearest existing folder above lets it be made.
    fs::path above = fs::absolute(folder, ec).lexically_normal();
    if (ec) above = folder;
    if (!above.has_filename()) above = above.parent_path();
    do {
        above = above.parent_path();
    } while (!above.empty() && above != above.root_path() && !fs::exists(above, ec));
    if (above.empty()) above = ".";
    if (!fs::is_directory(above, ec)) return "the folder " + name + " can't be made: " + std::strerror(ENOTDIR);
    if (::access(above.c_str(), W_OK | X_OK) != 0) return "the folder " + name + " can't be made: " + std::strerror(errno);
    return {};
}

std::string readyFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    if (!std::filesystem::exists(folder, ec)) {
        std::filesystem::create_directories(folder, ec);
        if (ec) return "the folder " + nameOf(folder) + " can't be made: " + ec.message();
    }
    return folderProblem(folder);
}
