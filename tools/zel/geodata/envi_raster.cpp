/*
 * Reads lines of a raw raster into memory and writes such rasters with their headers. Reading
 * starts with open, which checks the file's size against the header. After that, read_lines
 * accepts the three interleaves and delivers samples pixel by pixel in the host's byte order,
 * while read_pieces scatters the file's bytes unchanged and so fits only when reads_in_place
 * holds. Writing runs through create, any number of writes in file order, and commit, which puts
 * the data in place before its header.
 */
#include "envi_raster.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <new>

#include "zelsupport/replacing_file.h"

namespace zelgeo {

namespace {

constexpr bool kHostLittle = std::endian::native == std::endian::little;

std::string system_error() { return std::strerror(errno); }

// write may take only part of the bytes, so the loop goes on from where it stopped. An interrupted
// call is repeated, and a result of zero counts as failure so that the loop cannot spin.
bool write_all(int fd, const unsigned char* p, size_t n)
{
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

void swap16(unsigned char* p, size_t samples)
{
    for (size_t i = 0; i < samples; ++i) std::swap(p[2 * i], p[2 * i + 1]);
}

}  // namespace

EnviReader::~EnviReader()
{
    if (fd_ >= 0) ::close(fd_);
}

std::string EnviReader::open(const std::string& data_path, const EnviHeader& header)
{
    header_ = header;
    path_ = data_path;
    // The close-on-exec flag keeps the descriptor from leaking into programs this process starts.
    fd_ = ::open(data_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return "cannot open " + data_path + ": " + system_error();
    struct stat st;
    if (::fstat(fd_, &st) != 0) return "cannot read " + data_path + ": " + system_error();
    // The samples' bytes, counted so that no product overflows: every factor is below 2^31.
    const unsigned __int128 need =
        static_cast<unsigned __int128>(header.samples) * header.lines * header.bands * header.sample_bytes() +
        static_cast<unsigned __int128>(header.header_offset);
    // Only a file that is too short is refused; extra bytes at the end do no harm. A raster of 700
    // x 500 with 3 bands of 2 bytes needs 2100000 bytes plus its offset.
    if (need > static_cast<unsigned __int128>(st.st_size))
        return data_path + " holds " + std::to_string(st.st_size) + " bytes, fewer than its header describes";
    return "";
}

// Fills exactly n bytes or gives a reason. pread takes the offset with each call, so the file
// position is neither used nor moved.
std::string EnviReader::read_at(unsigned char* out, size_t n, int64_t offset)
{
    size_t done = 0;
    while (done < n) {
        ssize_t got = ::pread(fd_, out + done, n - done, offset + static_cast<int64_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return "cannot read " + path_ + ": " + system_error();
        // The size was checked in open, so the end can come early only if the file shrank since
        // then or the caller asked for lines beyond the raster.
        if (got == 0) return path_ + " ends early";
        done += static_cast<size_t>(got);
    }
    return "";
}

// The caller provides count whole lines of space in out and keeps first + count within the raster,
// as neither is checked here.
std::string EnviReader::read_lines(int64_t first, int64_t count, unsigned char* out)
{
    const EnviHeader& h = header_;
    const int64_t sb = h.sample_bytes(), bands = h.bands, width = h.samples;
    const int64_t line = line_bytes();
    const size_t bytes = static_cast<size_t>(line * count);
    std::string why;
    // The file already has the wanted order, so the bytes go straight to the caller without the
    // scratch buffer.
    if (h.interleave == Interleave::bip) {
        why = read_at(out, bytes, h.header_offset + first * line);
    } else {
        try {
            // The buffer is a member, kept between calls to save allocations, so two calls at once
            // on one reader would overwrite each other's data.
            scratch_.resize(bytes);
        } catch (const std::bad_alloc&) {
            return "out of memory";
        }
        unsigned char* in = scratch_.data();
        const int64_t band_line = width * sb;
        if (h.interleave == Interleave::bil) {
            why = read_at(in, bytes, h.header_offset + first * line);
        } else {
            // One read per band: its plane's lines are consecutive.
            for (int64_t b = 0; b < bands && why.empty(); ++b)
                why = read_at(in + b * count * band_line, static_cast<size_t>(count * band_line),
                              h.header_offset + (b * h.lines + first) * band_line);
        }
        if (!why.empty()) return why;
        for (int64_t r = 0; r < count; ++r)
            for (int64_t b = 0; b < bands; ++b) {
                // Scratch holds the rows as they were read: bil groups the bands within a row,
                // while bsq has count rows of one band, then count rows of the next.
                const unsigned char* src = h.interleave == Interleave::bil ? in + (r * bands + b) * band_line
                                                                           : in + (b * count + r) * band_line;
                // Starts at the band's place in the first pixel; the copy then steps over one
                // whole pixel at a time. With three 2-byte bands, band 1 of pixel 4 lands 2 + 4 *
                // 6 = 26 bytes into the line.
                unsigned char* dst = out + r * line + b * sb;
                if (sb == 1) {
                    for (int64_t x = 0; x < width; ++x) dst[x * bands] = src[x];
                } else {
                    for (int64_t x = 0; x < width; ++x) std::memcpy(dst + x * bands * 2, src + x * 2, 2);
                }
            }
    }
    // The two sides are equal exactly when file and host disagree: a big-endian file on a
    // little-endian host, or the reverse.
    if (why.empty() && sb == 2 && (h.byte_order == 1) == kHostLittle) swap16(out, bytes / 2);
    return why;
}

// Tells whether the file's bytes are already what read_lines would deliver. Single bytes have no
// order to swap, so for them the interleave alone decides.
bool EnviReader::reads_in_place() const
{
    return header_.interleave == Interleave::bip &&
           (header_.sample_bytes() == 1 || (header_.byte_order == 1) != kHostLittle);
}

// Cuts each line into pieces of piece_bytes and puts piece p of line i at p * piece_stride + i *
// line_stride, so one read can fill a row of tiles directly. piece_bytes must not be zero.
std::string EnviReader::read_pieces(int64_t first, int64_t count, size_t piece_bytes, size_t piece_stride,
                                    size_t line_stride, unsigned char* out)
{
    const size_t line = static_cast<size_t>(line_bytes());
    // Rounded up, so the last piece may be short: a line of 2100 bytes in pieces of 1024 makes
    // three, the last of 52 bytes.
    const size_t pieces = (line + piece_bytes - 1) / piece_bytes;
    std::vector<iovec> iov;
    iov.reserve(IOV_MAX);
    int64_t offset = header_.header_offset + first * static_cast<int64_t>(line);
    for (int64_t i = 0; i < count;) {
        // As many whole lines as one call takes.
        iov.clear();
        // With three pieces a line and an IOV_MAX of 1024, one batch takes 341 lines. A line of
        // more pieces than IOV_MAX still makes a batch of one, and the call below then takes its
        // pieces in several turns.
        const int64_t lines = std::min<int64_t>(count - i, std::max<size_t>(IOV_MAX / pieces, 1));
        for (int64_t k = 0; k < lines; ++k)
            for (size_t p = 0; p < pieces; ++p)
                iov.push_back({out + p * piece_stride + static_cast<size_t>(i + k) * line_stride,
                               std::min(piece_bytes, line - p * piece_bytes)});
        size_t want = static_cast<size_t>(lines) * line, at = 0;
        iovec* next = iov.data();
        int left = static_cast<int>(iov.size());
        while (at < want) {
            ssize_t got = ::preadv(fd_, next, std::min(left, IOV_MAX), offset + static_cast<int64_t>(at));
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return "cannot read " + path_ + ": " + system_error();
            if (got == 0) return path_ + " ends early";
            at += static_cast<size_t>(got);
            // Past the pieces that came whole, into the one that came in part.
            for (size_t g = static_cast<size_t>(got); g > 0;) {
                // After 1500 bytes into pieces of 1024, 1024 and 52, the first is finished and the
                // second moves on by 476 with 548 left to fill.
                const size_t take = std::min(g, next->iov_len);
                next->iov_base = static_cast<unsigned char*>(next->iov_base) + take;
                next->iov_len -= take;
                g -= take;
                if (next->iov_len == 0) ++next, --left;
            }
        }
        offset += static_cast<int64_t>(want);
        i += lines;
    }
    return "";
}

std::string EnviWriter::create(const std::string& data_path, const EnviHeader& header)
{
    header_ = header;
    // The writer does not rearrange or swap anything: callers must pass samples pixel by pixel in
    // the header's byte order. Whatever layout the given header had, the one written says bip and
    // offset 0.
    header_.interleave = Interleave::bip;
    header_.header_offset = 0;
    target_ = data_path;
    file_ = std::make_unique<zelsupport::ReplacingFile>(data_path.c_str());
    if (!file_->stream()) return "cannot create " + data_path + ": " + system_error();
    // The descriptor still belongs to file_ and is not closed here. The samples are written to it
    // directly, past the stream's own buffer.
    fd_ = fileno(file_->stream());
    return "";
}

std::string EnviWriter::write(const unsigned char* bytes, size_t n)
{
    // Gathered into large writes: lines of a narrow window are short.
    constexpr size_t kChunk = size_t{4} << 20;
    // What is pending goes out before the new bytes, which keeps the file in order: with 3 MiB
    // waiting, another 2 MiB flushes the 3 and then waits in turn.
    if (pending_.size() + n > kChunk && !pending_.empty()) {
        if (!write_all(fd_, pending_.data(), pending_.size())) return "cannot write " + target_ + ": " + system_error();
        pending_.clear();
    }
    // A block this large skips the buffer. Nothing is pending at this point, since the test above
    // has just emptied it, so the block cannot overtake earlier bytes.
    if (n >= kChunk) return write_all(fd_, bytes, n) ? "" : "cannot write " + target_ + ": " + system_error();
    pending_.insert(pending_.end(), bytes, bytes + n);
    return "";
}

std::string EnviWriter::commit(const Georef& georef, const std::string& projection)
{
    // The last partial chunk is still in memory, so the data is incomplete until commit has run.
    if (!pending_.empty() && !write_all(fd_, pending_.data(), pending_.size()))
        return "cannot write " + target_ + ": " + system_error();
    pending_.clear();
    // Once the file is committed the descriptor is no longer ours to use.
    fd_ = -1;
    // The data goes first, so if this step fails no header is written for it.
    if (!file_->commit()) return "cannot write " + target_ + ": " + system_error();
    std::string hdr = target_;
    size_t slash = hdr.rfind('/'), dot = hdr.rfind('.');
    // Replaces the extension, the name envi_header_path tries first: "a.raw" gets "a.hdr", and a
    // name without an extension gets ".hdr" added.
    hdr = (dot != std::string::npos && (slash == std::string::npos || dot > slash) ? hdr.substr(0, dot) : hdr) + ".hdr";
    if (!zelsupport::write_file_atomically(hdr, envi_header_text(header_, georef, projection)))
        return "cannot write " + hdr;
    return "";
}

}  // namespace zelgeo
