#pragma once
// Internal: the records of the control-point map file (id 2090, 16-bit tags).
#include "projectfiles/list_files.h"
#include "zelcommon/control_point_map.h"

namespace internal {

inline constexpr TaggedFormat kMapFile{2090, kEndTag, 2};
inline constexpr int32_t kMapCount = 31041;
inline constexpr size_t kSmallestMapPoint = 2;  // its closing tag

bool write_map_point(TaggedFile& f, const CDT_MapKijunten& p);
// The records of one point up to its 9999: 1; 47 for a tag of no point; else the failure.
int read_map_point(TaggedFile& f, CDT_MapKijunten& p);
// The header and the count record: 1, 44, 48 (first record not the count), or the failure.
int read_map_head(TaggedFile& f, int32_t* count);
// The point at that position: 1; kPositionOutside; else the failure.
int read_nth_map_point(TaggedFile& f, int position, CDT_MapKijunten* out);

}  // namespace internal
