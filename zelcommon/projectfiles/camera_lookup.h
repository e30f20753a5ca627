#pragma once
// Internal: where a model's camera file is. Camera names come from image headers in whatever case
// they were typed; a file missing under the name as given is looked for in its directory without
// regard to ASCII case (the first such name in byte order wins).
#include <string>

namespace internal {

// True with the path of an existing file; false when there is none.
bool resolve_camera_file(const char* path, std::string* resolved);

}  // namespace internal
