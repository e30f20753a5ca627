/*
 * Turns text into numbers and numbers into text without consulting the locale, and replaces a
 * file's contents in one step. Both parsers skip leading blanks and give 0 when no number follows.
 * The writer fills and syncs a temporary file beside the target, then renames it over the target.
 */
#include "platform/text_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace internal {

namespace {
std::atomic<unsigned> g_tmp_counter{0};
}

int c_atoi(const char* s)
{
    while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r' || *s == '\v' || *s == '\f') ++s;
    bool neg = false;
    if (*s == '+' || *s == '-') neg = (*s++ == '-');
    long long v = 0;
    while (*s >= '0' && *s <= '9') {
        v = v * 10 + (*s++ - '0');
        // Capping at 2147483648 after each digit keeps v from overflowing and still lets
        // "-2147483648" through; the positive case drops to 2147483647 below.
        if (v > (long long)INT_MAX + 1) v = (long long)INT_MAX + 1;
    }
    if (neg) v = -v;
    if (v > INT_MAX) v = INT_MAX;
    return (int)v;
}

double c_atof(const char* s)
{
    while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r' || *s == '\v' || *s == '\f') ++s;
    bool neg = false;
    if (*s == '+' || *s == '-') neg = (*s++ == '-');
    double v = 0;
    const char* end = s;
    while (*end && *end != ',' && *end != '\n' && *end != '\r') ++end;
    auto res = std::from_chars(s, end, v, std::chars_format::general);
    if (res.ec == std::errc::invalid_argument) return 0.0;
    return neg ? -v : v;
}

std::string fixed6(double v)
{
    // Room for the longest double: a sign, 309 integer digits, the point and 6 decimals make 317
    // characters.
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
    return std::string(buf, res.ptr);
}

bool write_file_atomically(const std::string& path, const std::string& text)
{
    struct stat st;
    // A rename needs write permission on the folder only, so without this test a read-only target
    // would be replaced.
    if (stat(path.c_str(), &st) == 0 && (S_ISDIR(st.st_mode) || access(path.c_str(), W_OK) != 0)) return false;
    // O_EXCL with mode 0666 gives the temporary file the permissions the umask asks for.
    std::string tmp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tmp = path + ".tmp" + std::to_string(getpid()) + "_" + std::to_string(g_tmp_counter++);
        fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    FILE* fp = fdopen(fd, "w");
    if (!fp) {
        close(fd);
        unlink(tmp.c_str());
        return false;
    }
    bool ok = std::fwrite(text.data(), 1, text.size(), fp) == text.size();
    ok = (std::fflush(fp) == 0) && ok;
    // The data must reach the disk before the rename, or a crash could leave the name on an
    // incomplete file.
    ok = (fsync(fileno(fp)) == 0) && ok;
    ok = (std::fclose(fp) == 0) && ok;
    if (ok) {
        ok = std::rename(tmp.c_str(), path.c_str()) == 0;
    }
    if (!ok) unlink(tmp.c_str());
    return ok;
}

}  // namespace internal
