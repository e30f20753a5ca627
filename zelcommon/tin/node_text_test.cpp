#include "tin/node_text.h"

#include <gtest/gtest.h>

#include <locale.h>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "zelcommon/strings_matrix.h"

using namespace internal;

namespace {
double c_strtod(const std::string& s)
{
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return strtod_l(s.c_str(), nullptr, loc);
}
}  // namespace

// A line reads as the field splitter plus strtod / strtol on each field would read it.
TEST(NodeText, LinesReadAsSplitterPlusConversion)
{
    std::mt19937 rng(3);
    const char alphabet[] = " \t,,,1a.\r-e5+";
    for (int i = 0; i < 30000; ++i) {
        std::string line;
        const int len = static_cast<int>(rng() % 14);
        for (int k = 0; k < len; ++k) line += alphabet[rng() % (sizeof alphabet - 1)];
        if (i % 50 == 0) line.insert(line.size() / 2, 1, '\0');  // a NUL ends the text
        std::vector<char> buf(line.begin(), line.end());
        buf.push_back('\0');
        char* fields[2001];
        const int n = iDelimitStr_ZEL(buf.data(), fields, ',', 2000);

        double v[3] = {-1, -1, -1};
        ASSERT_EQ(parse_node_line(line.data(), line.data() + line.size(), v), n < 3 ? n : 3) << '"' << line << '"';
        int32_t t[3] = {-1, -1, -1};
        ASSERT_EQ(parse_tri_line(line.data(), line.data() + line.size(), t), n < 4 ? n : 4) << '"' << line << '"';
        for (int k = 0; k < n && k < 3; ++k) {
            const double want = c_strtod(fields[k]);
            ASSERT_EQ(std::memcmp(&v[k], &want, sizeof want), 0) << '"' << line << "\" field " << k;
            ASSERT_EQ(t[k], static_cast<int32_t>(std::strtol(fields[k], nullptr, 10)))
                << '"' << line << "\" field " << k;
        }
    }
}
