/*
 * Turns a Picture into files, one for each of its scales. Every scale gets a fresh context, is
 * painted by the same callback, encoded and saved under the name from fileNameAt. The first
 * failure stops the work with a message in error, while files already saved stay on disk and in
 * written.
 */
#include "tools/imagegen/Picture.h"

#include <fstream>
#include <optional>

#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/ImageCodec.h"

namespace imagegen {
namespace {

constexpr double kJpegQuality = 0.85;

}  // namespace

std::string Picture::fileNameAt(int scale) const {
    // A fixed file name ignores the scale, so such a picture should have just one scale, or each
    // file would overwrite the one before.
    if (!fileName.empty()) return fileName;
    const std::string extension = format == Format::JPEG ? ".jpg" : ".png";
    if (scale == 1) return name + extension;
    return name + "@" + std::to_string(scale) + "x" + extension;
}

bool writePicture(const Picture& picture, const std::filesystem::path& dir, std::vector<std::string>& written,
                  std::string& error) {
    for (int scale : picture.scales) {
        platform::GraphicsContext ctx(picture.size, picture.opaque, scale);
        if (!ctx.isValid()) {
            error = picture.name + ": cannot draw at @" + std::to_string(scale) + "x";
            return false;
        }
        picture.paint(ctx);
        const platform::Image image = ctx.image();
        const std::optional<std::string> bytes = picture.format == Picture::Format::JPEG
                                                     ? platform::ImageCodec::encodeJPEG(image, kJpegQuality)
                                                     : platform::ImageCodec::encodePNG(image);
        const std::string file = picture.fileNameAt(scale);
        if (!bytes) {
            error = file + ": cannot encode";
            return false;
        }
        std::error_code ec;
        // The error code is not checked here: if the folder is missing, opening the file fails and
        // the stream test below reports it.
        std::filesystem::create_directories((dir / file).parent_path(), ec);  // a ".bundle" folder
        std::ofstream out(dir / file, std::ios::binary | std::ios::trunc);
        out.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
        // Closing flushes the buffer, so the test after it also catches late write errors such as
        // a full disk.
        out.close();
        if (!out) {
            error = (dir / file).string() + ": cannot write";
            return false;
        }
        written.push_back(file);
    }
    return true;
}

}  // namespace imagegen
