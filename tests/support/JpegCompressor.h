#pragma once
// A libjpeg compressor writing one JPEG file to memory, set up with the scan script and coding a
// test or the hostile-file generator asks for. The caller writes the picture (scanlines or
// coefficients) through `info()`, then takes the file with `finish()`.
#include <cstdio>  // libjpeg needs FILE before its header
#include <jpeglib.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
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
    // RGB in (or grey, or CMYK, as `space` says), quality 90; colour detail halved each way unless
    // `fullColour`; baseline when `scans` is empty; arithmetic or Huffman coding.
    JpegCompressor(int width, int height, bool fullColour, bool arithmetic, const std::vector<JpegScan>& scans,
                   J_COLOR_SPACE space = JCS_RGB) {
        info_.err = jpeg_std_error(&errors_);
        jpeg_create_compress(&info_);
        jpeg_mem_dest(&info_, &buffer_, &size_);
        info_.image_width = static_cast<JDIMENSION>(width);
        info_.image_height = static_cast<JDIMENSION>(height);
        info_.input_components = space == JCS_GRAYSCALE ? 1 : space == JCS_CMYK ? 4 : 3;
        info_.in_color_space = space;
        jpeg_set_defaults(&info_);
        jpeg_set_quality(&info_, 90, TRUE);
        if (fullColour && space == JCS_RGB) info_.comp_info[0].h_samp_factor = info_.comp_info[0].v_samp_factor = 1;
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

// A JPEG file written from coefficients chosen by the caller (not from pixels), with any scan script
// libjpeg accepts: for files that are hard on a decoder. A coefficient of block (column, row) of a
// component, by natural (not zigzag) index 0..63.
using Coefficients = std::function<JCOEF(int component, JDIMENSION column, JDIMENSION row, int k)>;

inline std::string coefficientJpeg(int width, int height, bool fullColour, bool arithmetic, const std::vector<JpegScan>& scans,
                      const Coefficients& coefficient, J_COLOR_SPACE space = JCS_RGB) {
    JpegCompressor compressor(width, height, fullColour, arithmetic, scans, space);
    jpeg_compress_struct& info = compressor.info();
    const int count = info.num_components;
    int maxH = 1, maxV = 1;
    for (int c = 0; c < count; ++c) {
        maxH = std::max(maxH, info.comp_info[c].h_samp_factor);
        maxV = std::max(maxV, info.comp_info[c].v_samp_factor);
    }
    std::vector<jvirt_barray_ptr> arrays(static_cast<std::size_t>(count));
    std::vector<JDIMENSION> columns(static_cast<std::size_t>(count)), rows(static_cast<std::size_t>(count));
    const auto roundUp = [](JDIMENSION v, int f) { return (v + static_cast<JDIMENSION>(f) - 1) / static_cast<JDIMENSION>(f) * static_cast<JDIMENSION>(f); };
    for (int c = 0; c < count; ++c) {
        const jpeg_component_info& component = info.comp_info[c];
        columns[c] = static_cast<JDIMENSION>((width * component.h_samp_factor / maxH + 7) / 8);
        rows[c] = static_cast<JDIMENSION>((height * component.v_samp_factor / maxV + 7) / 8);
        arrays[c] = (*info.mem->request_virt_barray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, FALSE,
                                                      roundUp(columns[c], component.h_samp_factor),
                                                      roundUp(rows[c], component.v_samp_factor),
                                                      static_cast<JDIMENSION>(component.v_samp_factor));
    }
    (*info.mem->realize_virt_arrays)(reinterpret_cast<j_common_ptr>(&info));
    for (int c = 0; c < count; ++c) {
        const int sampling = info.comp_info[c].v_samp_factor;
        for (JDIMENSION row = 0; row < roundUp(rows[c], sampling); row += static_cast<JDIMENSION>(sampling)) {
            JBLOCKARRAY blocks = (*info.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&info), arrays[c], row,
                                                                static_cast<JDIMENSION>(sampling), TRUE);
            for (int r = 0; r < sampling; ++r)
                for (JDIMENSION column = 0; column < roundUp(columns[c], info.comp_info[c].h_samp_factor); ++column)
                    for (int k = 0; k < 64; ++k) blocks[r][column][k] = coefficient(c, column, row + r, k);
        }
    }
    jpeg_write_coefficients(&info, arrays.data());
    return compressor.finish();
}

// The file's frame declaring another size (its SOF segment's height and width).
inline std::string withDeclaredSize(std::string jpeg, int width, int height) {
    for (std::size_t at = 2; at + 9 < jpeg.size(); ++at) {
        const auto marker = static_cast<unsigned char>(jpeg[at + 1]);
        if (static_cast<unsigned char>(jpeg[at]) == 0xFF && marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 &&
            marker != 0xC8 && marker != 0xCC) {
            jpeg[at + 5] = static_cast<char>(height >> 8);
            jpeg[at + 6] = static_cast<char>(height & 0xFF);
            jpeg[at + 7] = static_cast<char>(width >> 8);
            jpeg[at + 8] = static_cast<char>(width & 0xFF);
            return jpeg;
        }
    }
    return jpeg;
}

// The file cut halfway through its last scan's data, an end marker added.
inline std::string cutInLastScan(const std::string& jpeg) {
    const std::size_t lastScan = jpeg.rfind("\xFF\xDA");
    return jpeg.substr(0, (lastScan + jpeg.size()) / 2) + "\xFF\xD9";
}

// Every coefficient of each component sent from its tenth bit (the highest a first pass may start
// from) and refined bit by bit: with its last coefficient set, each refinement (arithmetic-coded)
// decides every coefficient of every block, in very few bytes.
inline std::vector<JpegScan> bitByBitRefinements(int components) {
    std::vector<JpegScan> scans{{{}, 0, 0, 0, 0}};
    for (int c = 0; c < components; ++c) scans.front().components.push_back(c);
    for (int c = 0; c < components; ++c) scans.push_back({{c}, 1, 63, 0, 10});
    for (int bit = 10; bit >= 1; --bit)
        for (int c = 0; c < components; ++c) scans.push_back({{c}, 1, 63, bit, bit - 1});
    return scans;
}
inline JCOEF lastSet(int, JDIMENSION, JDIMENSION, int k) { return k == 63 ? 1024 : 0; }
inline JCOEF lastOne(int, JDIMENSION, JDIMENSION, int k) { return k == 63 ? 1 : 0; }

}  // namespace testsupport
