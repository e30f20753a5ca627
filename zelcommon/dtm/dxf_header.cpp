#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "zelcommon/dxf.h"

namespace {

std::atomic<unsigned> g_tmp_counter{0};

// "%f" in the C locale whatever the process locale: six decimals, correctly rounded.
void append_fixed6(std::string& out, double v)
{
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
    out.append(buf, res.ptr);
}

std::string header_text(double xmin, double ymin, double zmin, double xmax, double ymax, double zmax)
{
    std::string s = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n9\n$EXTMIN\n";
    auto group = [&s](const char* code, double v) {
        s += code;
        s += '\n';
        append_fixed6(s, v);
        s += '\n';
    };
    group("10", xmin);
    group("20", ymin);
    group("30", zmin);
    s += "9\n$EXTMAX\n";
    group("10", xmax);
    group("20", ymax);
    group("30", zmax);
    s += "0\nENDSEC\n";
    return s;
}

bool is_directory(const char* path)
{
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

int DXFWriteHeader(FILE* fp, double xmin, double ymin, double zmin, double xmax, double ymax, double zmax)
{
    if (!fp) return 41;
    std::string s = header_text(xmin, ymin, zmin, xmax, ymax, zmax);
    if (std::fwrite(s.data(), 1, s.size(), fp) != s.size()) return 41;
    // A full disk shows only when the buffer goes out.
    if (std::fflush(fp) != 0 || std::ferror(fp)) return 41;
    return 1;
}

int DXFWriteHeader(FILE* fp, Cp_dbl3 minimum, Cp_dbl3 maximum)
{
    return DXFWriteHeader(fp, minimum.x, minimum.y, minimum.z, maximum.x, maximum.y, maximum.z);
}

int DXFWriteHeader(const char* path, Cp_dbl3 minimum, Cp_dbl3 maximum)
{
    if (!path || !*path || is_directory(path)) return 43;
    if (access(path, F_OK) == 0 && access(path, W_OK) != 0) return 43;
    // Written beside the target and renamed over it, so that a failure leaves an old file intact.
    std::string tmpl;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tmpl = std::string(path) + ".tmp" + std::to_string(getpid()) + "_" + std::to_string(g_tmp_counter++);
        fd = open(tmpl.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return 43;
    }
    if (fd < 0) return 43;
    FILE* fp = fdopen(fd, "w");
    if (!fp) {
        close(fd);
        unlink(tmpl.c_str());
        return 43;
    }
    int rc = DXFWriteHeader(fp, minimum, maximum);
    if (std::fclose(fp) != 0 && rc == 1) rc = 41;
    if (rc == 1) {
        if (std::rename(tmpl.c_str(), path) != 0) rc = 43;
    }
    if (rc != 1) unlink(tmpl.c_str());
    return rc;
}
