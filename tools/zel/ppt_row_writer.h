#pragma once
// The block rows of a new image, written in order after its header. Where the file system allows,
// they go to the disk past the page cache, each row while the next is put together: the image is
// flushed to the disk before it is renamed into place anyway, and filling hundreds of megabytes of
// new page-cache pages costs more than the writing itself on a busy machine, and varies with it.
// Elsewhere they are written through the cache by position.
#include <cstdint>
#include <cstdio>
#include <future>
#include <string>

#include "zelcommon/tiled_image.h"

namespace zelppt {

class BlockRowWriter {
public:
    BlockRowWriter() = default;
    ~BlockRowWriter();
    BlockRowWriter(const BlockRowWriter&) = delete;
    BlockRowWriter& operator=(const BlockRowWriter&) = delete;

    // stream: the new image's file, its header written. "" or the reason (out of memory).
    std::string open(FILE* stream, const Cp_blk_access& access);
    // Where the next block row is to be put together: its blocks one after another, each
    // stored_block_bytes, as the file holds them.
    unsigned char* row() const { return buffers_[current_] + carry_; }
    // Writes the row put together in row(). "" or the reason.
    std::string write_row();
    // After the last row: the rest goes out and the stream is as before, ready to be committed.
    std::string finish();

private:
    // A write of whole aligned units going on beside the caller.
    struct Pending {
        const unsigned char* from = nullptr;
        size_t bytes = 0;
        int64_t at = 0;
        std::future<int> done;  // 0, or the errno of the failed write
    };
    std::string wait_pending();
    std::string write_direct(size_t bytes);

    int fd_ = -1;
    bool direct_ = false;
    size_t align_ = 1;
    size_t row_bytes_ = 0;
    int next_row_ = 0;
    const Cp_blk_access* access_ = nullptr;
    unsigned char* buffers_[2] = {nullptr, nullptr};  // aligned; rows alternate between them
    int current_ = 0;
    int64_t base_ = 0;  // the file offset of the current buffer's start
    size_t carry_ = 0;  // bytes before row(): the start of its aligned unit, left from the last row
    Pending pending_;
};

}  // namespace zelppt
