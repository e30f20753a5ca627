#pragma once
// The read-only rule of the whole system: permission bits count as well as access(), so a file
// whose write bits are all clear is read-only even to root.
#include <sys/stat.h>

namespace zelsupport {

bool may_read(const char* path, const struct stat& st);
bool may_write(const char* path, const struct stat& st);

}  // namespace zelsupport
