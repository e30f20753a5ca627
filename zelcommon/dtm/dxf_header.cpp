#include <cstdio>
#include <string>

#include "zelcommon/dxf.h"
#include "zelsupport/number_text.h"
#include "zelsupport/replacing_file.h"

namespace {

std::string header_text(double xmin, double ymin, double zmin, double xmax, double ymax, double zmax)
{
    std::string s = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n9\n$EXTMIN\n";
    auto group = [&s](const char* code, double v) {
        s += code;
        s += '\n';
        s += zelsupport::fixed6(v);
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
    if (!path || !*path) return 43;
    // A folder or a read-only file is refused, a device or a pipe written directly; anything else
    // is replaced whole, so that a failure leaves an old file intact.
    zelsupport::ReplacingFile out(path);
    if (!out.stream()) return 43;
    const int rc = DXFWriteHeader(out.stream(), minimum, maximum);
    if (rc != 1) return rc;
    return out.commit() ? 1 : 41;
}
