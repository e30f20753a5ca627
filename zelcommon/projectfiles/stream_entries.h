#pragma once
// Internal: one entry of a list through a stream that the caller opened, by the primitives' rule:
// a failure closes the stream, and a byte-order code other than 16 or 17 decodes nothing.
#include <cstdio>

#include "projectfiles/tagged_file_io.h"

namespace internal {

template <typename Entry, typename Op>
int write_entry_on_stream(FILE* stream, Op op, const Entry& entry)
{
    TaggedFile f(stream, ByteOrder::little, TaggedFile::Ownership::borrowed, TaggedFile::OnFailure::close);
    return op(f, entry) ? ZEL_OK : ZEL_WRITE_FAILED;
}

template <typename Entry, typename Op>
int read_entry_on_stream(FILE* stream, int order_code, Op op, Entry& entry)
{
    ByteOrder order;
    if (!TaggedFile::order_from_code(order_code, &order)) {
        if (stream) std::fclose(stream);
        return ZEL_READ_FAILED;
    }
    TaggedFile f(stream, order, TaggedFile::Ownership::borrowed, TaggedFile::OnFailure::close);
    return op(f, entry) ? ZEL_OK : ZEL_READ_FAILED;
}

}  // namespace internal
