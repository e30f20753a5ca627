#pragma once
// Internal: the 3-D point list file (id 2003): 7001 count, 7003 name (32 raw bytes), 7002 points.
#include "projectfiles/tagged_file_io.h"
#include "zelcommon/control_points.h"

namespace internal {

inline constexpr TaggedFormat kGroundPointFile{2003};
inline constexpr int32_t kGroundCount = 7001;
inline constexpr int32_t kGroundName = 7003;
inline constexpr int32_t kGroundPoints = 7002;

}  // namespace internal
