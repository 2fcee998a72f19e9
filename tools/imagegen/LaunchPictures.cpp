#include "platform/graphics/GraphicsContext.h"
#include "tools/imagegen/LaunchArt.h"
#include "tools/imagegen/PictureSets.h"

namespace imagegen {
namespace {

using platform::GraphicsContext;

// One screen family of the launch screen: its size in points, the height of its bottom strip, the
// names of its pictures and the scales it needs (the 736-point phone also draws at @3x).
struct LaunchScreen {
    double width, height, strip;
    std::string stripName, builtInName, placeholderName;
    std::vector<int> scales;
    std::string placeholderFile = {};
};

const std::vector<LaunchScreen>& launchScreens() {
    static const std::vector<LaunchScreen> screens = {
        {320, 480, 95, "launch_bottom35", "launch_dirureImage35", "LaunchImage-700", {2}},
        {320, 568, 95, "", "launch_dirureImage40", "LaunchImage-700-568h", {2}},
        {375, 667, 115, "launch_bottom47", "launch_dirureImage47", "LaunchImage-800-667h", {2}},
        {414, 736, 125, "launch_bottom55", "launch_dirureImage55", "LaunchImage-800-Portrait-736h", {2, 3}},
        // The tablet's placeholder name already carries its scale: one file under that name.
        {768, 1024, 188, "launch_bottomPad", "launch_dirureImagePad", "LaunchImage-700-Portrait@2x~ipad", {2},
         "LaunchImage-700-Portrait@2x~ipad.png"},
    };
    return screens;
}

}  // namespace

std::vector<Picture> launchPictures() {
    std::vector<Picture> out;
    for (const LaunchScreen& s : launchScreens()) {
        const double pictureHeight = s.height - s.strip;
        // The 3.5-inch and 4-inch phones share one strip.
        if (!s.stripName.empty()) {
            out.push_back({.name = s.stripName, .size = {s.width, s.strip}, .scales = s.scales, .opaque = true,
                           .paint = [s](GraphicsContext& ctx) {
                               launchart::bottomStrip(ctx, {0, 0, s.width, s.strip});
                           }});
        }
        out.push_back({.name = s.builtInName, .size = {s.width, pictureHeight}, .scales = s.scales, .opaque = true,
                       .paint = [s, pictureHeight](GraphicsContext& ctx) {
                           launchart::builtInPicture(ctx, {0, 0, s.width, pictureHeight});
                       }});
        // What the launch screen shows, full screen: the picture above the strip.
        out.push_back({.name = s.placeholderName, .size = {s.width, s.height}, .scales = s.scales, .opaque = true,
                       .paint = [s, pictureHeight](GraphicsContext& ctx) {
                           launchart::builtInPicture(ctx, {0, 0, s.width, pictureHeight});
                           launchart::bottomStrip(ctx, {0, pictureHeight, s.width, s.strip});
                       },
                       .fileName = s.placeholderFile});
    }
    return out;
}

}  // namespace imagegen
