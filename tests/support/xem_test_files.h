#pragma once
// Tests only: terrain mesh (Xem) files made to measure, with the temporary directory of the caches redirected.
#include <cstdio>
#include <string>
#include <vector>

#include "scoped_env.h"
#include "test_files.h"

namespace zel_test {

struct XemShape {
    int code_field = 533945;  // the 6-digit field
    int rows = 200, columns = 200;
    const char* south = "0353730";  // DDDMMSS
    const char* west = "1393730";
    const char* north = "0354000";
    const char* east = "1394500";
    std::string flags;  // one per record; empty: all present
    int header_length = 1009;
    const char* line_end = "\r\n";
};

// Header and records; heights[i][j] in tenths of a metre (a record line per present record).
inline std::string xem_text(const XemShape& s, const std::vector<std::vector<int>>& tenths)
{
    char head[320];
    std::snprintf(head, sizeof head, "%06d%5d%4d%4d%4d%3d%3d%s%s%s%s", s.code_field, 1, 1995, 1996, 1997, s.columns,
                  s.rows, s.south, s.west, s.north, s.east);
    std::string h = head;
    h += "2";  // two sheets; the codes of the other two are read as 0
    for (int k = 0; k < 4; ++k) h += "SHEET" + std::to_string(k) + std::string(14, ' ') + static_cast<char>('5' + k);
    h += "  7" + std::string("A TITLE") + std::string(73, ' ');
    const std::string flags = s.flags.empty() ? std::string(static_cast<size_t>(s.rows), '1') : s.flags;
    h += flags;
    h.resize(static_cast<size_t>(s.header_length), ' ');
    std::string out = h + s.line_end;
    for (int i = 0; i < s.rows; ++i) {
        if (flags[static_cast<size_t>(i)] == '0') continue;
        char lead[32];
        std::snprintf(lead, sizeof lead, "%06d%03d", s.code_field, i + 1);
        out += lead;
        for (int j = 0; j < s.columns; ++j) {
            char v[8];
            std::snprintf(v, sizeof v, "%5d", tenths[static_cast<size_t>(i)][static_cast<size_t>(j)]);
            out += v;
        }
        out += s.line_end;
    }
    return out;
}

inline std::vector<std::vector<int>> tenths_grid(int rows, int columns, int seed)
{
    std::vector<std::vector<int>> g(static_cast<size_t>(rows), std::vector<int>(static_cast<size_t>(columns)));
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) g[i][j] = (i * 7919 + j * 104729 + seed * 31) % 30000 - 50;
    return g;
}

// A scratch folder for Xem files and another for the caches (TMPDIR; no stored settings).
struct XemPlace {
    TempDir files{"xem"};
    TempDir caches{"xemtmp"};
    TempDir settings{"xemset"};
    zeltest::ScopedEnv env;
    XemPlace()
    {
        env.set("TMPDIR", caches.path().c_str()).set("TMP", nullptr);
        env.set("ZEL_SETTINGS_FILE", settings.file("registry.txt").c_str());
    }
};

}  // namespace zel_test
