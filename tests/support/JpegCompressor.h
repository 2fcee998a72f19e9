#pragma once
// A libjpeg compressor writing one JPEG file to memory, set up with the scan script and coding a
// test or the hostile-file generator asks for. The caller writes the picture (scanlines or
// coefficients) through `info()`, then takes the file with `finish()`.
#include <cstdio>  // libjpeg needs FILE before its header
#include <jpeglib.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace testsupport {

// One scan of a progressive script: components, spectral band, successive approximation.
struct JpegScan {
    std::vector<int> components;
    int ss, se, ah, al;
};

// libjpeg's own progressive script (successive approximation, ten scans).
inline const std::vector<JpegScan>& libjpegProgressiveScript() {
    static const std::vector<JpegScan> script{{{0, 1, 2}, 0, 0, 0, 1}, {{0}, 1, 5, 0, 2},  {{2}, 1, 63, 0, 1},
                                              {{1}, 1, 63, 0, 1},      {{0}, 6, 63, 0, 2}, {{0}, 1, 63, 2, 1},
                                              {{0, 1, 2}, 0, 0, 1, 0}, {{2}, 1, 63, 1, 0}, {{1}, 1, 63, 1, 0},
                                              {{0}, 1, 63, 1, 0}};
    return script;
}

class JpegCompressor {
public:
    // RGB in, quality 90; colour detail halved each way unless `fullColour`; baseline when `scans`
    // is empty; arithmetic or Huffman coding.
    JpegCompressor(int width, int height, bool fullColour, bool arithmetic, const std::vector<JpegScan>& scans) {
        info_.err = jpeg_std_error(&errors_);
        jpeg_create_compress(&info_);
        jpeg_mem_dest(&info_, &buffer_, &size_);
        info_.image_width = static_cast<JDIMENSION>(width);
        info_.image_height = static_cast<JDIMENSION>(height);
        info_.input_components = 3;
        info_.in_color_space = JCS_RGB;
        jpeg_set_defaults(&info_);
        jpeg_set_quality(&info_, 90, TRUE);
        if (fullColour) info_.comp_info[0].h_samp_factor = info_.comp_info[0].v_samp_factor = 1;
        info_.arith_code = arithmetic ? TRUE : FALSE;
        for (const JpegScan& s : scans) {
            jpeg_scan_info one{};
            one.comps_in_scan = static_cast<int>(s.components.size());
            for (std::size_t i = 0; i < s.components.size(); ++i) one.component_index[i] = s.components[i];
            one.Ss = s.ss;
            one.Se = s.se;
            one.Ah = s.ah;
            one.Al = s.al;
            script_.push_back(one);
        }
        if (!script_.empty()) {
            info_.scan_info = script_.data();
            info_.num_scans = static_cast<int>(script_.size());
        }
    }
    ~JpegCompressor() {
        jpeg_destroy_compress(&info_);
        std::free(buffer_);
    }
    JpegCompressor(const JpegCompressor&) = delete;
    JpegCompressor& operator=(const JpegCompressor&) = delete;

    jpeg_compress_struct& info() { return info_; }

    // Ends the file and returns its bytes.
    std::string finish() {
        jpeg_finish_compress(&info_);
        return std::string(reinterpret_cast<const char*>(buffer_), size_);
    }

private:
    jpeg_compress_struct info_{};
    jpeg_error_mgr errors_{};
    std::vector<jpeg_scan_info> script_;
    unsigned char* buffer_ = nullptr;
    unsigned long size_ = 0;
};

}  // namespace testsupport
