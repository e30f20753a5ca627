#pragma once
// The raw raster of an ENVI header: lines read as pixel-interleaved samples in the host's order, and
// rasters written as pixel-interleaved lines.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "envi_header.h"
#include "zelsupport/replacing_file.h"

namespace zelgeo {

class EnviReader {
public:
    EnviReader() = default;
    ~EnviReader();
    EnviReader(const EnviReader&) = delete;
    EnviReader& operator=(const EnviReader&) = delete;

    // "" when the data file holds what the header says, else the reason.
    std::string open(const std::string& data_path, const EnviHeader& header);
    const EnviHeader& header() const { return header_; }
    // Bytes of one line of pixels: samples * bands * sample bytes.
    int64_t line_bytes() const { return header_.samples * header_.bands * header_.sample_bytes(); }
    // count lines from first into out (line_bytes() each), bands interleaved per pixel, 16-bit samples
    // in the host's order. "" or the reason.
    std::string read_lines(int64_t first, int64_t count, unsigned char* out);

    // Whether lines can be read straight into place by read_pieces: pixel-interleaved samples in the
    // host's byte order.
    bool reads_in_place() const;
    // count lines from first, each cut into pieces of piece_bytes (the last piece of a line may be
    // shorter): piece p of line i goes to out + p * piece_stride + i * line_stride. The kernel copies
    // the samples into place (one call for many lines). Only when reads_in_place().
    std::string read_pieces(int64_t first, int64_t count, size_t piece_bytes, size_t piece_stride, size_t line_stride,
                            unsigned char* out);

private:
    std::string read_at(unsigned char* out, size_t n, int64_t offset);

    int fd_ = -1;
    std::string path_;
    EnviHeader header_;
    std::vector<unsigned char> scratch_;
};

// A raster written line after line to a temporary file beside its target; commit() puts the data
// file and then its header in place.
class EnviWriter {
public:
    EnviWriter() = default;
    EnviWriter(const EnviWriter&) = delete;
    EnviWriter& operator=(const EnviWriter&) = delete;

    // header: samples, lines, bands, data type and byte order of what will be written (bip).
    std::string create(const std::string& data_path, const EnviHeader& header);
    // Lines of pixel-interleaved samples, in the byte order the header says.
    std::string write(const unsigned char* bytes, size_t n);
    std::string commit(const Georef& georef, const std::string& projection);

private:
    std::unique_ptr<zelsupport::ReplacingFile> file_;
    int fd_ = -1;
    std::string target_;
    EnviHeader header_;
    std::vector<unsigned char> pending_;
};

}  // namespace zelgeo
