/*
 * Creates new files under names that cannot be guessed. For each try create_exclusive() puts a
 * fresh token from unpredictable_token() between prefix and suffix; temporary_directory() offers a
 * folder taken from the environment, or /tmp.
 */
#include "zelsupport/temporary_files.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace zelsupport {

std::string temporary_directory()
{
    for (const char* name : {"TMPDIR", "TMP"}) {
        const char* v = std::getenv(name);
        if (v && *v) return v;
    }
    return "/tmp";
}

std::string unpredictable_token()
{
    static const char alphabet[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    unsigned char bytes[12];
    size_t got = 0;
    // getrandom may return fewer bytes than asked or be interrupted, so the loop runs until all 12
    // are filled.
    while (got < sizeof bytes) {
        ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n > 0)
            got += static_cast<size_t>(n);
        else if (errno != EINTR)
            std::abort();  // no random source: refuse to make guessable names
    }
    std::string token;
    // One character per byte: 75 % 36 = 3 gives '3', 46 % 36 = 10 gives 'a'.
    for (unsigned char b : bytes) token += alphabet[b % 36];
    return token;
}

int create_exclusive(const std::string& dir, const std::string& prefix, const std::string& suffix, mode_t mode,
                     std::string* path)
{
    std::string base = dir.empty() ? std::string(".") : dir;
    if (base.back() != '/') base += '/';
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = base + prefix + unpredictable_token() + suffix;
        int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            *path = candidate;
            return fd;
        }
        // Only a name that is already taken is worth another draw; other errors go straight to the
        // caller in errno.
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace zelsupport
