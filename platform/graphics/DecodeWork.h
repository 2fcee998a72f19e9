#pragma once
// What a picture's decoding spends, counted while it decodes, against what an ordinary picture of
// the same declared size could spend. The JPEG, PNG and GIF decoders add their work as their
// libraries report progress (libjpeg's progress monitor before each row of blocks it reads and
// each row of pixels it makes, libpng's row callback, each line giflib hands over) and stop once
// it passes the allowance. The count is of work units, about a nanosecond of an optimised build's
// decoding on these machines each, weighted by what the step decodes (an arithmetic-coded pass
// deciding every coefficient of a block costs many times a pass that only skips it), so that it
// tracks the decoding's real cost and is the same on every run.
#include <cstdint>

namespace platform {

class DecodeWork {
public:
    // Pictures declaring more pixels than any camera or scanner makes are refused at their header.
    static constexpr std::uint64_t kMaxDeclaredPixels = 200'000'000;
    // Units of work a declared sample allows, three for a pixel of full colour and one for a grey
    // one (a grey picture has a third of the blocks to decode and samples to make): twice what the
    // costliest ordinary pictures measured spend on one beyond what their data pays for (white
    // pages and plain pictures in full colour detail, progressive: about 13).
    static constexpr std::uint64_t kUnitsPerSample = 30;
    // The samples of a pixel of full colour, for pictures that declare no components.
    static constexpr unsigned kColourSamples = 3;
    // The most samples a pixel is allowed for (four, of a CMYK picture).
    static constexpr unsigned kMaxSamples = 4;
    // Units a byte of the file allows: a file's data pays for its own decoding, twice over (a
    // grainy arithmetic-coded photo, the costliest for its bytes, spends about 117 a byte).
    static constexpr std::uint64_t kUnitsPerFileByte = 240;
    // Units any picture may spend, however small: a decoder's set-up and tables.
    static constexpr std::uint64_t kUnitsWithoutPixels = 20'000'000;

    static constexpr const char* kRefusal = "the picture needs more work than a picture of its size";

    // The allowance of a picture declaring `declaredPixels` of `samplesPerPixel` samples each in
    // `fileBytes` of data.
    static std::uint64_t allowance(std::uint64_t declaredPixels, std::uint64_t fileBytes,
                                   unsigned samplesPerPixel = kColourSamples);

    // A decoding starts with no allowance: its header declares what it may spend.
    DecodeWork();
    ~DecodeWork();
    // The picture declares `declaredPixels` of `samplesPerPixel` samples each in `fileBytes` of data.
    void declare(std::uint64_t declaredPixels, std::uint64_t fileBytes, unsigned samplesPerPixel = kColourSamples);
    DecodeWork(const DecodeWork&) = delete;
    DecodeWork& operator=(const DecodeWork&) = delete;

    // A picture of several frames declares each as it comes: the pixels its decoding will make,
    // of `samplesPerPixel` samples each, add to the allowance (never pixels it passes over).
    void allowMore(std::uint64_t pixels, unsigned samplesPerPixel);
    // Work whose cost is fixed by what the decoding makes, not by its data (a frame's picture
    // copied out of its canvas), is allowed as it is counted.
    void allowExactly(std::uint64_t units);
    // Adds work done; false once the work passes the allowance (the decoding is then to stop).
    bool spend(std::uint64_t units);
    std::uint64_t spent() const { return spent_; }
    std::uint64_t allowance() const { return allowance_; }

    // The units the last decoding on the calling thread spent (kept when it ends, however it
    // ends), for checks that a hostile picture's work is bounded.
    static std::uint64_t lastSpentOnThisThread();

private:
    std::uint64_t spent_ = 0;
    std::uint64_t allowance_ = 0;
};

}  // namespace platform
