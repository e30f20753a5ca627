#include "ppt_row_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace zelppt {

namespace {

std::string error_text(int e) { return std::strerror(e); }

// The alignment direct I/O needs for offsets and memory, or 0 when the file system offers none.
size_t direct_alignment(int fd)
{
    struct statx sx;
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_DIOALIGN, &sx) != 0 || !(sx.stx_mask & STATX_DIOALIGN)) return 0;
    if (sx.stx_dio_offset_align == 0 || sx.stx_dio_mem_align == 0) return 0;
    // Whole pages at least: the units the kernel moves anyway.
    return std::max<size_t>({sx.stx_dio_offset_align, sx.stx_dio_mem_align, 4096});
}

// 0, or the errno of the write that failed.
int write_all(int fd, const unsigned char* p, size_t n, int64_t at)
{
    for (size_t done = 0; done < n;) {
        ssize_t w = ::pwrite(fd, p + done, n - done, at + static_cast<int64_t>(done));
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) return errno;
        if (w == 0) return EIO;
        done += static_cast<size_t>(w);
    }
    return 0;
}

bool set_direct(int fd, bool on)
{
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, on ? flags | O_DIRECT : flags & ~O_DIRECT) == 0;
}

}  // namespace

BlockRowWriter::~BlockRowWriter()
{
    if (pending_.done.valid()) pending_.done.wait();
    if (direct_) set_direct(fd_, false);
    std::free(buffers_[0]);
    std::free(buffers_[1]);
}

std::string BlockRowWriter::open(FILE* stream, const Cp_blk_access& a)
{
    access_ = &a;
    row_bytes_ = static_cast<size_t>(a.block_cols) * a.stored_block_bytes;
    if (std::fflush(stream) != 0) return "cannot write the header: " + error_text(errno);
    fd_ = fileno(stream);
    const int64_t header = a.block_offset[0][0];
    const size_t align = direct_alignment(fd_);
    direct_ = align > 0;
    align_ = direct_ ? align : 1;
    // The row sits in its buffer where its first byte sits in its aligned unit of the file.
    carry_ = static_cast<size_t>(header % static_cast<int64_t>(align_));
    base_ = header - static_cast<int64_t>(carry_);
    const size_t bytes = (carry_ + row_bytes_ + align_) / align_ * align_;
    for (int k = 0; k < (direct_ ? 2 : 1); ++k)
        if (!(buffers_[k] = static_cast<unsigned char*>(std::aligned_alloc(align_, bytes)))) return "out of memory";
    return "";
}

std::string BlockRowWriter::wait_pending()
{
    if (!pending_.done.valid()) return "";
    const int e = pending_.done.get();
    if (e == 0) return "";
    if (e != EINVAL) return error_text(e);
    // The file system takes the flag but not these writes: through the cache from here on (the
    // buffer is not yet reused).
    set_direct(fd_, false);
    direct_ = false;
    const int again = write_all(fd_, pending_.from, pending_.bytes, pending_.at);
    return again == 0 ? "" : error_text(again);
}

std::string BlockRowWriter::write_direct(size_t bytes)
{
    std::string why = wait_pending();
    if (!why.empty()) return why;
    unsigned char* from = buffers_[current_];
    if (!direct_) {
        // Fell back while this row came together.
        const int e = write_all(fd_, from, bytes, base_);
        base_ += static_cast<int64_t>(bytes);
        carry_ = 0;
        return e == 0 ? "" : error_text(e);
    }
    // The whole units go out while the next row comes together behind the part of a unit left over.
    const size_t whole = bytes / align_ * align_;
    current_ ^= 1;
    std::memcpy(buffers_[current_], from + whole, bytes - whole);
    pending_.from = from;
    pending_.bytes = whole;
    pending_.at = base_;
    try {
        pending_.done = std::async(std::launch::async, write_all, fd_, from, whole, base_);
    } catch (const std::exception&) {
        pending_.done = {};  // no thread to be had: written here
        if (const int e = write_all(fd_, from, whole, base_); e != 0) return error_text(e);
    }
    base_ += static_cast<int64_t>(whole);
    carry_ = bytes - whole;
    return "";
}

std::string BlockRowWriter::write_row()
{
    const int br = next_row_++;
    if (!direct_ && !pending_.done.valid()) {
        const int e = write_all(fd_, row(), row_bytes_, access_->block_offset[br][0]);
        return e == 0 ? "" : error_text(e);
    }
    if (br > 0) return write_direct(carry_ + row_bytes_);
    // The first unit also holds the end of the header: its part of the row goes through the cache
    // before the descriptor bypasses it; the rest starts on a unit.
    const size_t lead = std::min(row_bytes_, carry_ > 0 ? align_ - carry_ : 0);
    const int64_t first = access_->block_offset[0][0];
    if (const int e = write_all(fd_, row(), lead, first); e != 0) return error_text(e);
    if (!set_direct(fd_, true)) {
        direct_ = false;
        const int e = write_all(fd_, row() + lead, row_bytes_ - lead, first + static_cast<int64_t>(lead));
        return e == 0 ? "" : error_text(e);
    }
    // From here on the current buffer starts at an aligned unit.
    std::memmove(buffers_[current_], row() + lead, row_bytes_ - lead);
    base_ = first + static_cast<int64_t>(lead);
    carry_ = 0;
    return write_direct(row_bytes_ - lead);
}

std::string BlockRowWriter::finish()
{
    std::string why = wait_pending();
    if (!why.empty()) return why;
    if (direct_) set_direct(fd_, false);
    direct_ = false;
    // The last part of a unit goes through the cache.
    if (const int e = write_all(fd_, buffers_[current_], carry_, base_); e != 0) return error_text(e);
    carry_ = 0;
    return "";
}

}  // namespace zelppt
