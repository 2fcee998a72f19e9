#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"

namespace platform {

// A colour filter chosen by name, run as a pixel kernel over the whole input picture at its full
// pixel size. The kernels work on unpremultiplied values and clamp every channel to [0, 1]; the
// output picture has one point per pixel (scale 1). Known names and their inputs (other inputs keep
// the defaults listed):
//   "CISepiaTone"        inputIntensity (1)
//   "CIColorMonochrome"  inputIntensity (1); colour (0.6, 0.45, 0.3)
//   "CIGammaAdjust"      inputPower (1)
//   "CIVibrance"         inputAmount (0); amounts beyond [-1, 1] act as -1 or 1
//   "CIColorControls"    inputSaturation (1); brightness 0, contrast 1
//   "CIMaskToAlpha"      none: white, with the input's luminance as alpha
//   "CIPixellate"        inputScale (8, at least 1, any size); blocks aligned on the centre (150, 150)
//   "CISharpenLuminance" inputSharpness (0.4); a 3 × 3 neighbourhood
// Any other name is a filter that hands the input back unchanged.
class ImageFilter {
public:
    explicit ImageFilter(std::string name);

    // The names above, in that order.
    static const std::vector<std::string>& knownNames();
    static bool isKnownName(const std::string& name);

    const std::string& name() const { return name_; }
    void setInputImage(const Image& image) { input_ = image; }
    const Image& inputImage() const { return input_; }
    // Sets one input; keys the filter does not have are ignored, as are values that are not finite.
    void setValue(double value, const std::string& key);
    // The input's current value (its default until set); 0 for a key the filter does not have.
    double valueForKey(const std::string& key) const;

    // The filtered picture at scale 1, or the input itself for an unknown name; the null picture for
    // a null input or when the pixels cannot be had.
    Image outputImage() const;

private:
    std::string name_;
    Image input_;
    std::map<std::string, double> values_;
};

// The kernels one by one over premultiplied ARGB32 pixels (`stride` bytes per row), in place; what
// `ImageFilter::outputImage` runs. `value` is the filter's one input (ignored by mask-to-alpha); an
// unknown name leaves the pixels as they are (copies them, out of place).
void applyColorKernel(const std::string& name, double value, unsigned char* pixels, int width, int height, int stride);
// The same from one picture's pixels into another's of the same size (the two may be the same bytes).
void applyColorKernel(const std::string& name, double value, const unsigned char* source, int sourceStride,
                      unsigned char* dest, int destStride, int width, int height);

}  // namespace platform
