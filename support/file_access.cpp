/*
 * Both tests need a mode bit from the caller's stat as well as access(), which checks the real
 * user's rights.
 */
#include "zelsupport/file_access.h"

#include <unistd.h>

namespace zelsupport {

bool may_read(const char* path, const struct stat& st)
{
    return (st.st_mode & (S_IRUSR | S_IRGRP | S_IROTH)) && ::access(path, R_OK) == 0;
}

bool may_write(const char* path, const struct stat& st)
{
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) && ::access(path, W_OK) == 0;
}

}  // namespace zelsupport
