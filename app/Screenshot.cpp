#include "app/Screenshot.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/PangoText.h"
#include "platform/ui/ViewRenderer.h"

void setUpGraphics() {
    platform::PangoTextMeasurer::install();
    platform::ImageCodec::installNamedLoader();
}

bool writeScreenshot(const std::string& path) {
    if (!platform::ui::ViewRenderer::writeScreenPNG(path)) {
        std::fprintf(stderr, "comicreader: could not write the screenshot %s\n", path.c_str());
        return false;
    }
    std::printf("screenshot: %s\n", path.c_str());
    return true;
}

std::string folderProblem(const std::filesystem::path& folder) {
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(folder, ec);
    const std::string name = (ec ? folder : absolute).string();
    if (std::filesystem::exists(folder, ec) && !std::filesystem::is_directory(folder, ec)) return name + " is not a folder";
    std::filesystem::create_directories(folder, ec);
    if (ec) return "the folder " + name + " can't be made: " + ec.message();
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return "the folder " + name + " can't be written: " + std::strerror(errno);
    return {};
}
