#include "app/Screenshot.h"

#include <cstdio>
#include <string>

#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/PangoText.h"
#include "platform/ui/ViewRenderer.h"

void setUpGraphics() {
    platform::PangoTextMeasurer::install();
    platform::ImageCodec::installNamedLoader();
}

bool writeScreenshotIfAsked(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) != "--screenshot") continue;
        const char* path = argv[i + 1];
        if (!platform::ui::ViewRenderer::writeScreenPNG(path)) {
            std::fprintf(stderr, "screenshot: could not write %s\n", path);
            return false;
        }
        std::printf("screenshot: %s\n", path);
        return true;
    }
    return true;
}
