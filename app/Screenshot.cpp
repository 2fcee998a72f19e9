#include "app/Screenshot.h"

#include <cstdio>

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
