#pragma once
// Internal: the entries of the named control point lists (files 2024 and 2025): the name as 32
// widened characters, then the doubles.
#include <cstring>

#include "projectfiles/tagged_file_io.h"
#include "zelcommon/control_points.h"

namespace internal {

inline constexpr size_t kIcpEntryBytes = 4 * ZEL_CONTROL_NAME_SIZE + 2 * 8;
inline constexpr size_t kGcpEntryBytes = 4 * ZEL_CONTROL_NAME_SIZE + 6 * 8;

// A caller's name as a name field: its first 32 bytes, NUL-padded (null is empty).
inline void name_key(char (&key)[ZEL_CONTROL_NAME_SIZE], const char* text)
{
    std::memset(key, 0, sizeof key);
    if (text) std::memcpy(key, text, ::strnlen(text, sizeof key));
}

bool write_icp_entry(TaggedFile& f, const Cpp_icp& p);
bool read_icp_entry(TaggedFile& f, Cpp_icp& p);
bool write_gcp_entry(TaggedFile& f, const Cpp_gcp& p);
bool read_gcp_entry(TaggedFile& f, Cpp_gcp& p);

}  // namespace internal
