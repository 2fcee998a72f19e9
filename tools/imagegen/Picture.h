#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"

namespace platform {
class GraphicsContext;
}

namespace imagegen {

// One picture of the application: its resource name, its size in points, the scales it is drawn at
// (one file per scale: "name@2x.png", "name@3x.png") and the painter that draws it in points.
struct Picture {
    enum class Format { PNG, JPEG };

    std::string name;
    platform::Size size;
    std::vector<int> scales = {2, 3};
    Format format = Format::PNG;
    bool opaque = false;
    std::function<void(platform::GraphicsContext&)> paint;
    // A file name used as it is, for a name that already carries its scale (one scale only).
    std::string fileName = {};

    std::string fileNameAt(int scale) const;
};

// Draws every scale of the picture and writes its files into `dir`; false with the error text when
// a file cannot be drawn or written. `written` gets the file names.
bool writePicture(const Picture& picture, const std::filesystem::path& dir, std::vector<std::string>& written,
                  std::string& error);

}  // namespace imagegen
