// Whole-file copies and line counts.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "zelcommon/files.h"
#include "zelcommon/language.h"
#include "zelsupport/replacing_file.h"

namespace {

// Copying a file onto itself (by any name) would only lose it.
bool same_file(const char* a, const char* b)
{
    struct stat sa, sb;
    return ::stat(a, &sa) == 0 && ::stat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Opens the source and the replacement of the destination, with the messages of a failure.
int open_pair(const char* source, const char* destination, FILE** in, std::unique_ptr<zelsupport::ReplacingFile>* out)
{
    *in = std::fopen(source, "rb");
    if (!*in) {
        std::fprintf(stderr, "OPEN FAILED %s.\a\n", source);
        return ZEL_CANNOT_OPEN;
    }
    if (same_file(source, destination)) {
        std::fprintf(stderr, "SAME FILE %s.\a\n", destination);
        std::fclose(*in);
        return ZEL_CANNOT_CREATE;
    }
    *out = std::make_unique<zelsupport::ReplacingFile>(destination);
    if (!(*out)->stream()) {
        std::fprintf(stderr, "CREATE FAILED %s.\a\n", destination);
        std::fclose(*in);
        return ZEL_CANNOT_CREATE;
    }
    return ZEL_OK;
}

}  // namespace

int pp_copy_file(const char* source, const char* destination)
{
    FILE* in;
    std::unique_ptr<zelsupport::ReplacingFile> out;
    int rc = open_pair(source, destination, &in, &out);
    if (rc != ZEL_OK) return rc;
    char chunk[256];
    long long total = 0;
    size_t got = 0, last = 0;
    rc = ZEL_OK;
    while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0) {
        size_t put = std::fwrite(chunk, 1, got, out->stream());
        if (put != got) {
            std::fprintf(stderr, "WRITE FAILED %d %d.\a\n", static_cast<int>(put), static_cast<int>(got));
            rc = ZEL_WRITE_FAILED;
            break;
        }
        total += static_cast<long long>(got);
        last = got;
        if (got < sizeof chunk) break;
    }
    if (rc == ZEL_OK && std::ferror(in)) rc = ZEL_READ_FAILED;
    std::fclose(in);
    // A write error that shows only when the buffered chunks go out: none of the last chunk is
    // known to be written.
    if (rc == ZEL_OK && !out->commit()) {
        std::fprintf(stderr, "WRITE FAILED %d %d.\a\n", 0, static_cast<int>(last));
        rc = ZEL_WRITE_FAILED;
    }
    if (rc != ZEL_OK) return rc;
    std::fprintf(stderr, "END FILE %d.\n", static_cast<int>(got));
    std::fprintf(stderr, "COPIED %lld.\n", total);
    return ZEL_OK;
}

int pp_copy_txt_file(const char* source, const char* destination)
{
    FILE* in;
    std::unique_ptr<zelsupport::ReplacingFile> out;
    int rc = open_pair(source, destination, &in, &out);
    if (rc != ZEL_OK) return rc;
    // Line by line, whatever the length of a line and whatever bytes it holds.
    char* line = nullptr;
    size_t capacity = 0;
    ssize_t n;
    while ((n = ::getline(&line, &capacity, in)) > 0) {
        if (std::fwrite(line, 1, static_cast<size_t>(n), out->stream()) != static_cast<size_t>(n)) {
            rc = ZEL_WRITE_FAILED;
            break;
        }
    }
    std::free(line);
    if (rc == ZEL_OK && std::ferror(in)) rc = ZEL_READ_FAILED;
    std::fclose(in);
    if (rc == ZEL_OK && !out->commit()) rc = ZEL_WRITE_FAILED;
    if (rc == ZEL_WRITE_FAILED) std::fprintf(stderr, "WRITE FAILED %s.\a\n", destination);
    return rc;
}

int pp_file_lines(const char* path)
{
    FILE* in = std::fopen(path, "r");
    if (!in) return -1;
    // Pieces of 256 characters: a line longer than 255 characters counts once more for every
    // 256 characters read, one of 255 (and its line feed) once.
    char buf[257];
    int lines = 0;
    while (std::fgets(buf, sizeof buf, in)) ++lines;
    std::fclose(in);
    return lines;
}
