/*
 * Moves bytes at explicit file offsets without disturbing the position of a shared stdio stream.
 * With a descriptor, read_at and write_at go straight to pread and pwrite and loop until the
 * request is done; without one, they seek inside the stream under its lock and put the position
 * back. open_private_reader builds a read-only stream whose callbacks pread on the borrowed
 * descriptor from a position of their own, so the source stream must stay open as long as the
 * reader.
 */
#include "tiledimage/positioned_io.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

namespace internal::ppt {

namespace {

// The stream's own position, kept across a read or write through it.
class HeldPosition {
public:
    // The lock lasts until the destructor, so no other thread using the stream meets the moved
    // position; stdio locks are recursive, so the calls made in between can take it again.
    explicit HeldPosition(FILE* stream) : stream_(stream)
    {
        flockfile(stream_);
        saved_ = ftello(stream_);
    }
    ~HeldPosition()
    {
        if (saved_ >= 0) fseeko(stream_, saved_, SEEK_SET);
        funlockfile(stream_);
    }
    bool ok() const { return saved_ >= 0; }

private:
    FILE* stream_;
    off_t saved_;
};

int64_t read_through_stream(FILE* stream, void* buffer, size_t n, int64_t offset)
{
    HeldPosition held(stream);
    if (!held.ok() || fseeko(stream, offset, SEEK_SET) != 0) return -1;
    size_t got = std::fread(buffer, 1, n, stream);
    if (got < n && std::ferror(stream)) {
        // Cleared so that this failure does not show up to the stream's next user; a short count
        // without the flag is the end of the file.
        std::clearerr(stream);
        return -1;
    }
    return static_cast<int64_t>(got);
}

bool write_through_stream(FILE* stream, const void* buffer, size_t n, int64_t offset)
{
    HeldPosition held(stream);
    if (!held.ok() || fseeko(stream, offset, SEEK_SET) != 0) return false;
    // Flushing before the position goes back lets a failed write show in the result.
    return std::fwrite(buffer, 1, n, stream) == n && std::fflush(stream) == 0;
}

}  // namespace

int64_t read_at(FILE* stream, void* buffer, size_t n, int64_t offset)
{
    if (!stream || offset < 0) return -1;
    int fd = fileno(stream);
    if (fd < 0) return read_through_stream(stream, buffer, n, offset);
    unsigned char* at = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    while (done < n) {
        // After 600 of 1000 bytes, the next call asks for 400 at offset + 600.
        ssize_t got = ::pread(fd, at + done, n - done, static_cast<off_t>(offset + static_cast<int64_t>(done)));
        if (got < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
    return static_cast<int64_t>(done);
}

bool write_at(FILE* stream, const void* buffer, size_t n, int64_t offset)
{
    if (!stream || offset < 0) return false;
    int fd = fileno(stream);
    if (fd < 0) return write_through_stream(stream, buffer, n, offset);
    // What the stream still buffers (a header just written) reaches the file first.
    if (std::fflush(stream) != 0) return false;
    const unsigned char* at = static_cast<const unsigned char*>(buffer);
    size_t done = 0;
    while (done < n) {
        ssize_t put = ::pwrite(fd, at + done, n - done, static_cast<off_t>(offset + static_cast<int64_t>(done)));
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (put == 0) return false;
        done += static_cast<size_t>(put);
    }
    return true;
}

namespace {

struct ReaderCookie {
    int fd;
    off64_t position;
};

ssize_t cookie_read(void* cookie, char* buffer, size_t n)
{
    ReaderCookie* c = static_cast<ReaderCookie*>(cookie);
    for (;;) {
        ssize_t got = ::pread(c->fd, buffer, n, c->position);
        if (got < 0 && errno == EINTR) continue;
        if (got > 0) c->position += got;
        return got;
    }
}

int cookie_seek(void* cookie, off64_t* offset, int whence)
{
    ReaderCookie* c = static_cast<ReaderCookie*>(cookie);
    off64_t base = 0;
    if (whence == SEEK_CUR) {
        base = c->position;
    } else if (whence == SEEK_END) {
        struct stat st;
        if (::fstat(c->fd, &st) != 0) return -1;
        base = st.st_size;
    } else if (whence != SEEK_SET) {
        return -1;
    }
    // With a size of 5000, SEEK_END and -100 give 4900; a target below 0 leaves the position
    // unchanged.
    off64_t target = base + *offset;
    if (target < 0) return -1;
    c->position = target;
    *offset = target;
    return 0;
}

int cookie_close(void* cookie)
{
    // The descriptor stays open, since it belongs to the stream the reader was made from.
    delete static_cast<ReaderCookie*>(cookie);
    return 0;
}

}  // namespace

FILE* open_private_reader(FILE* stream)
{
    if (!stream) return nullptr;
    int fd = fileno(stream);
    if (fd < 0) return nullptr;
    ReaderCookie* cookie = new (std::nothrow) ReaderCookie{fd, 0};
    if (!cookie) return nullptr;
    cookie_io_functions_t io{cookie_read, nullptr, cookie_seek, cookie_close};
    FILE* reader = fopencookie(cookie, "rb", io);
    // Once the stream exists, fclose frees the cookie through cookie_close; after a failed
    // fopencookie it is still owned here.
    if (!reader) delete cookie;
    return reader;
}

}  // namespace internal::ppt
