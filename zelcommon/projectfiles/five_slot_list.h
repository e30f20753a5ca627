#pragma once
// Internal: the list of up to five integers of the interval matching settings (records 1317 of the
// interval matching file and 1052/1053 of the edit environment): a count, then that many values.
#include <algorithm>

#include "projectfiles/tagged_file_io.h"
#include "zelcommon/matching_files.h"

namespace internal {

inline bool valid_list_count(int32_t count) { return count >= 0 && count <= ZEL_INTMATCH_LIST_SLOTS; }

// A count above the slots is malformed.
inline bool read_list_count(TaggedFile& f, int32_t& count)
{
    int32_t n;
    if (!f.read(n)) return false;
    if (!valid_list_count(n)) return f.fail(ZEL_MALFORMED);
    count = n;
    return true;
}

inline bool read_list_values(TaggedFile& f, int32_t count, int32_t (&slots)[ZEL_INTMATCH_LIST_SLOTS])
{
    return f.read_array(slots, count);
}

inline bool write_list_values(TaggedFile& f, int32_t count, const int32_t (&slots)[ZEL_INTMATCH_LIST_SLOTS])
{
    return f.write_array(slots, count);
}

// The count clamped to the slots, and as many values.
inline void copy_list(int32_t& count, int32_t (&slots)[ZEL_INTMATCH_LIST_SLOTS], int32_t source_count,
                      const int32_t (&source)[ZEL_INTMATCH_LIST_SLOTS])
{
    count = std::clamp(source_count, 0, ZEL_INTMATCH_LIST_SLOTS);
    std::copy(source, source + count, slots);
}

}  // namespace internal
