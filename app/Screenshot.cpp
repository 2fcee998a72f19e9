#include "app/Screenshot.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <vector>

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
    if (fs::exists(folder, ec) && !fs::is_directory(folder, ec)) return name + " is not a folder";
    // The folders missing on the way are made for the trial and taken away again after it, deepest
    // first, so that a check leaves nothing behind.
    std::vector<fs::path> made;
    fs::path step;
    for (const auto& part : fs::absolute(folder, ec).lexically_normal()) {
        step /= part;
        if (part.empty() || fs::exists(step, ec)) continue;
        std::string cause;
        if (fs::is_symlink(fs::symlink_status(step, ec))) {
            // A link whose target is missing: nothing can be made in its place.
            const fs::path target = fs::read_symlink(step, ec);
            cause = (step == fs::absolute(folder, ec).lexically_normal() ? "it" : step.string()) + " is a link to " +
                    target.string() + ", which does not exist";
        } else if (::mkdir(step.c_str(), 0777) != 0) {
            cause = std::strerror(errno);
        }
        if (!cause.empty()) {
            for (auto it = made.rbegin(); it != made.rend(); ++it) ::rmdir(it->c_str());
            return "the folder " + name + " can't be made: " + cause;
        }
        made.push_back(step);
    }
    // A picture is written whole: a file is made, written and closed in the folder, then removed.
    std::string problem;
    const fs::path trial = fs::absolute(folder, ec) / (".comicreader-trial-" + std::to_string(::getpid()));
    const int fd = ::open(trial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        problem = "the folder " + name + " can't be written: " + std::strerror(errno);
    } else {
        const char byte = 0;
        if (::write(fd, &byte, 1) != 1) problem = "the folder " + name + " can't be written: " + std::strerror(errno);
        if (::close(fd) != 0 && problem.empty()) problem = "the folder " + name + " can't be written: " + std::strerror(errno);
        ::unlink(trial.c_str());
    }
    for (auto it = made.rbegin(); it != made.rend(); ++it) ::rmdir(it->c_str());
    return problem;
}

std::string readyFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    if (!std::filesystem::exists(folder, ec)) {
        std::filesystem::create_directories(folder, ec);
        if (ec) return "the folder " + nameOf(folder) + " can't be made: " + ec.message();
    }
    // The picture's own write says what went wrong there; the folder was tried before the start.
    if (!std::filesystem::is_directory(folder, ec)) return nameOf(folder) + " is not a folder";
    return {};
}
