#pragma once
// Files created exclusively under unpredictable names, so nobody can plant a file or a link under
// a name we are about to use, and the folder where temporary files go.
#include <sys/types.h>

#include <string>

namespace zelsupport {

// TMPDIR, else TMP, else /tmp.
std::string temporary_directory();

// 12 characters from [0-9a-z] drawn from the system's random source.
std::string unpredictable_token();

// Creates dir/prefix<token>suffix with O_CREAT|O_EXCL (no symlink followed), retrying on a clash.
// Returns the open descriptor and sets *path, or -1 with errno set.
int create_exclusive(const std::string& dir, const std::string& prefix, const std::string& suffix, mode_t mode,
                     std::string* path);

}  // namespace zelsupport
