// Changing the header of an existing image or index file, keeping its pixels.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "tiledimage/positioned_io.h"
#include "tiledimage/tiled_internal.h"
#include "zelcommon/files.h"
#include "zelcommon/language.h"
#include "zelcommon/tiled_image.h"
#include "zelsupport/paths.h"
#include "zelsupport/replacing_file.h"
#include "zelsupport/temporary_files.h"

namespace {

// Same version, bands, bits and picture size: the blocks stay where they are relative to index_loc.
bool same_block_layout(const PPT_IMAGE_Head& a, const PPT_IMAGE_Head& b)
{
    // The stored rows and columns are not compared here; both callers also run check_head on the
    // new header.
    return a.version == b.version && a.nbands == b.nbands && a.nbits == b.nbits &&
           a.original_nrows == b.original_nrows && a.original_ncols == b.original_ncols;
}

// The new header as the file will hold it: the caller's fields, the source record of the old header
// (a plain header has none to give), samples in the old order until rewritten.
bool encode_head(const PPT_IMAGE_Head& fields, const Cp_ppt_head& old, std::vector<unsigned char>* bytes)
{
    // Encodes into memory first, so the length is known and any failure shows before the target
    // file is touched. The output vector is assigned only on success.
    Cp_ppt_head h;
    bool ok = h.from_head(&fields) == ZEL_OK;
    std::memcpy(h.input_path, old.input_path, sizeof h.input_path);
    h.input_mtime = old.input_mtime;
    h.input_size = old.input_size;
    char* data = nullptr;
    size_t size = 0;
    FILE* memory = open_memstream(&data, &size);
    if (ok && memory) ok = h.write(memory) == ZEL_OK;
    // The stream must be closed before data and size are used, since open_memstream settles them
    // only on a flush or close.
    if (memory) std::fclose(memory);
    h.release();
    if (ok) bytes->assign(data, data + size);
    std::free(data);
    return ok;
}

// Resolving links makes the later rename replace the image itself, not a symbolic link to it. If
// that fails, the path is used as given.
std::string real_path_of(const char* path)
{
    char buf[PATH_MAX];
    return ::realpath(path, buf) ? std::string(buf) : std::string(path);
}

// Copies the bytes [from, end) of in to out at to, skipping holes so that a sparse image stays sparse,
// and swapping the bytes of 16-bit samples (counted from sample_origin) when asked.
bool copy_body(int in, int64_t from, int64_t end, int out, int64_t to, bool swap, int64_t sample_origin,
               std::vector<unsigned char>& buffer)
{
    int64_t at = from;
    while (at < end) {
        // Finds the next stretch of data at or after the current position. Skipped ranges are
        // never written, so the output must already have its full length for them to read as
        // zeros.
        off_t data = ::lseek(in, at, SEEK_DATA);
        if (data < 0) return errno == ENXIO;  // nothing but a hole to the end
        if (data >= end) return true;
        off_t hole = ::lseek(in, data, SEEK_HOLE);
        // If the end of the data cannot be found, everything up to the end of the range is copied
        // as data.
        if (hole < 0) hole = end;
        int64_t start = data, stop = std::min<int64_t>(hole, end);
        // Data stretches follow file system blocks, not samples. With the origin at 297, data
        // found at 4096 lies 3799 bytes in, which is the second half of a sample, so copying
        // starts at 4095.
        if (swap && ((start - sample_origin) & 1)) --start;  // begin on a whole sample
        while (start < stop) {
            size_t n = static_cast<size_t>(std::min<int64_t>(stop - start, static_cast<int64_t>(buffer.size())));
            if (swap && (n & 1) && start + static_cast<int64_t>(n) < end) --n;
            ssize_t got = ::pread(in, buffer.data(), n, start);
            if (got <= 0) {
                if (got < 0 && errno == EINTR) continue;
                std::fputs("READING BLOCK FAILED....\a\n", stdout);
                return false;
            }
            size_t g = static_cast<size_t>(got);
            if (swap)
                for (size_t k = 0; k + 1 < g; k += 2) std::swap(buffer[k], buffer[k + 1]);
            // A write may take fewer bytes than asked, so it goes on from where it stopped. Each
            // byte keeps its distance from the start of the range: with from at 297 and to at
            // 1069, byte 4297 lands at 5069.
            for (size_t put = 0; put < g;) {
                ssize_t w =
                    ::pwrite(out, buffer.data() + put, g - put, to + (start - from) + static_cast<int64_t>(put));
                if (w <= 0) {
                    if (w < 0 && errno == EINTR) continue;
                    std::fputs("WRITING BLOCK FAILED....\a\n", stdout);
                    return false;
                }
                put += static_cast<size_t>(w);
            }
            start += static_cast<int64_t>(g);
        }
        at = stop;
    }
    return true;
}

// The image written anew beside itself (new header, the same blocks) and renamed over it.
int rewrite_image(const char* path, int in, const Cp_ppt_head& old, const std::vector<unsigned char>& head, bool swap)
{
    struct stat st;
    if (::fstat(in, &st) != 0) return ZEL_READ_FAILED;
    // The body is everything behind the old header, and is empty if the file ends before
    // index_loc.
    const int64_t body = std::max<int64_t>(st.st_size - old.index_loc, 0);
    const int64_t new_size = static_cast<int64_t>(head.size()) + body;
    const std::string target = real_path_of(path);
    const std::string dir = zelsupport::directory_of(target);
    // What the copy will take up: the old file's allocated blocks (holes stay holes) and the header.
    const int64_t need = std::min<int64_t>(new_size, int64_t{st.st_blocks} * 512 + static_cast<int64_t>(head.size()));
    const int64_t free_bytes = pp_get_disk_space(dir.c_str());
    // A negative figure means the free space is unknown; the copy is then attempted anyway.
    if (free_bytes >= 0 && free_bytes < need) {
        std::fprintf(stderr, "\aYOU ONLY HAVE %lld DISK SPACE.\n", static_cast<long long>(free_bytes / 1024));
        std::fprintf(stderr, "WHILE YOU NEED %lld for %s.\n", static_cast<long long>(need / 1024), path);
        return ZEL_CANNOT_CREATE;
    }
    std::string temp;
    // The temporary file sits in the target's own folder because a rename cannot cross file
    // systems. It stays private to its owner until the real mode is set at the end.
    int out = zelsupport::create_exclusive(dir, "." + zelsupport::name_of(target) + ".", ".part", 0600, &temp);
    if (out < 0) {
        std::fprintf(stderr, "新しいテンポラリ ファイルが作成できません\n%s\n", std::strerror(errno));
        return ZEL_CANNOT_CREATE;
    }
    std::vector<unsigned char> buffer;
    bool ok = true;
    try {
        buffer.resize(size_t{4} << 20);
    } catch (const std::bad_alloc&) {
        // There is no return here, because the temporary file still has to be closed and removed.
        // The steps below are skipped through ok, and the caller gets ZEL_WRITE_FAILED.
        ok = false;
    }
    ok = ok && ::pwrite(out, head.data(), head.size(), 0) == static_cast<ssize_t>(head.size());
    // Setting the full length now turns whatever is not copied later into holes.
    ok = ok && ::ftruncate(out, new_size) == 0;
    int block_rows = 0, block_cols = 0;
    old.image_size_to_block_size(&block_cols, &block_rows);
    // A swap is used only with 16-bit samples, so a row holds an even number of bytes and each row
    // starts on a whole sample.
    const int64_t row_bytes = int64_t{block_cols} * internal::ppt::stored_block_bytes(old);
    std::printf("TO CONVERT: %s\n----------> ", std::string(static_cast<size_t>(block_rows) + 1, '+').c_str());
    for (int r = 0; ok && r < block_rows; ++r) {
        std::fputc('+', stdout);
        std::fflush(stdout);
        const int64_t from = old.index_loc + r * row_bytes;
        // The last row runs to the end of the file, so bytes behind the final block are kept too.
        // A file shorter than its layout is copied as far as it goes.
        const int64_t end = r + 1 == block_rows ? st.st_size : std::min<int64_t>(from + row_bytes, st.st_size);
        if (from < end)
            ok = copy_body(in, from, end, out, static_cast<int64_t>(head.size()) + r * row_bytes, swap, old.index_loc,
                           buffer);
    }
    if (ok) std::printf(" Done!\n");
    // Mode and contents must be on disk before the rename, or a crash could leave the image's name
    // on an incomplete file.
    ok = ok && ::fchmod(out, st.st_mode & 07777) == 0 && ::fsync(out) == 0;
    // The close stands first so that it runs even after a failure; its own error counts as well,
    // as it can report a late write error.
    ok = ::close(out) == 0 && ok;
    // Until this rename the old image is intact, so each earlier failure costs only the temporary
    // file.
    ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return ZEL_WRITE_FAILED;
    }
    // The rename is on disk once the folder is.
    int folder = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened or synced is not reported, as the new image is already in
    // place by then.
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return ZEL_OK;
}

}  // namespace

int ppt_modify_ppt_head(const char* path, const PPT_IMAGE_Head* head)
{
    // Opened for update although a rewrite only reads through this stream, so a file without write
    // permission is refused in both cases.
    FILE* stream = std::fopen(path, "r+b");
    if (!stream) {
        std::fprintf(stderr, "FAILED IN OPENING %s.\a\n", path);
        return ZEL_CANNOT_OPEN;
    }
    Cp_ppt_head old;
    int rc = old.alloc(0);
    if (rc != ZEL_OK) {
        std::fprintf(stderr, "FAILED IN ALLOCATING HEADER OF %s.\a\n", path);
        rc = ZEL_READ_FAILED;
    } else if (old.read(stream) != ZEL_OK) {
        std::fprintf(stderr, "FAILED IN READING HEADER OF %s.\a\n", path);
        rc = ZEL_READ_FAILED;
    } else if (!same_block_layout(old, *head) || internal::ppt::is_index(head->version) ||
               internal::ppt::check_head(*head) != ZEL_OK) {
        // A change of layout, an index version or an invalid header is refused before anything is
        // written, since the existing blocks would not fit it.
        rc = ZEL_MALFORMED;
    } else {
        std::vector<unsigned char> bytes;
        // 16-bit samples of a big-endian file turn little-endian with the header's marker.
        const bool swap = old.byte_order == 17 && old.nbits == 16;
        // The header is overwritten in place only if its length is unchanged and no samples need
        // swapping. Adding a colour table to a 297-byte header makes it 1069 bytes, which would
        // run over the first blocks, so the whole image is rewritten instead.
        if (!encode_head(*head, old, &bytes))
            rc = ZEL_NO_MEMORY;
        else if (static_cast<int64_t>(bytes.size()) == old.index_loc && !swap)
            rc = internal::ppt::write_at(stream, bytes.data(), bytes.size(), 0) && std::fflush(stream) == 0
                     ? ZEL_OK
                     : ZEL_WRITE_FAILED;
        else
            rc = rewrite_image(path, fileno(stream), old, bytes, swap);
    }
    old.release();
    // After a rewrite this stream still refers to the replaced file, so closing it does not affect
    // the new one.
    std::fclose(stream);
    return rc;
}

int ppt_modify_inf_head(const char* path, const PPT_IMAGE_Head* head)
{
    // Reading is enough here, because the index is held in memory and the file is replaced as a
    // whole.
    FILE* stream = std::fopen(path, "rb");
    if (!stream) {
        std::fprintf(stderr, "FAILED IN OPENING %s.\a\n", path);
        return ZEL_CANNOT_OPEN;
    }
    Cp_ppt_head old;
    std::vector<unsigned char> raster;
    int rc = old.alloc(0);
    if (rc == ZEL_OK) {
        try {
            // Sized for three bands before the header is read, when the version and band count are
            // still unknown; only the part in use is written back.
            raster.resize(size_t{PPT_INDEX_SIZE_1995} * PPT_INDEX_SIZE_1995 * 3);
        } catch (const std::bad_alloc&) {
            rc = ZEL_NO_MEMORY;
        }
    }
    if (rc != ZEL_OK) {
        std::fputs("MEMORY ALLOCATION FAILED.\a\n", stderr);
    } else if (old.read(stream) != ZEL_OK ||
               ppt_read_index(stream, raster.data(), static_cast<int64_t>(raster.size())) != ZEL_OK) {
        std::fprintf(stderr, "FAILED IN READING INDEX %s.\a\n", path);
        rc = ZEL_READ_FAILED;
    } else if (!same_block_layout(old, *head) || !internal::ppt::is_index(head->version) ||
               internal::ppt::check_head(*head) != ZEL_OK) {
        // The version test is the reverse of the one in ppt_modify_ppt_head: here only index
        // versions are accepted.
        rc = ZEL_MALFORMED;
    }
    std::fclose(stream);
    if (rc == ZEL_OK) {
        std::vector<unsigned char> bytes;
        // The length follows from the old header, which agrees with the new one in version and
        // bands. No bytes are swapped, as a 16-bit index is refused as malformed.
        const size_t raster_bytes =
            static_cast<size_t>(ppt_index_size(old.version)) * ppt_index_size(old.version) * old.nbands;
        // The commit is the last condition in the chain below, so it is reached only once header
        // and raster have both been written in full.
        zelsupport::ReplacingFile out(path);
        if (!encode_head(*head, old, &bytes))
            rc = ZEL_NO_MEMORY;
        else if (!out.stream())
            rc = ZEL_CANNOT_CREATE;
        else if (std::fwrite(bytes.data(), 1, bytes.size(), out.stream()) != bytes.size() ||
                 std::fwrite(raster.data(), 1, raster_bytes, out.stream()) != raster_bytes || !out.commit())
            rc = ZEL_WRITE_FAILED;
    }
    old.release();
    return rc;
}
