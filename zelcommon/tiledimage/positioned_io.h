#pragma once
// Internal: reads and writes at a file offset that leave the stream's own position alone, so that
// several threads may share one open stream. Streams without a descriptor (memory streams) are
// served through the stream itself under its lock, their position restored.
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace internal::ppt {

// Up to n bytes from offset: the count read (fewer at the end of the file), or -1 on an error.
int64_t read_at(FILE* stream, void* buffer, size_t n, int64_t offset);
// Exactly n bytes.
inline bool read_exact_at(FILE* stream, void* buffer, size_t n, int64_t offset)
{
    return read_at(stream, buffer, n, offset) == static_cast<int64_t>(n);
}
// Flushes what the stream holds, then writes n bytes at offset: true when all were written.
bool write_at(FILE* stream, const void* buffer, size_t n, int64_t offset);

// A read-only stream of its own over the same file, starting at offset 0 (closed with fclose). Null
// when the stream has no descriptor; the caller then reads through the stream itself.
FILE* open_private_reader(FILE* stream);

}  // namespace internal::ppt
