/*
 * Maps heights to colours through zones, each with an upper bound and a colour; in smooth mode the
 * inner zones blend instead of staying flat. SystemColorMap builds a map from a height range and
 * sLoad from a text file, and both finish with Setup, which derives colour indices and blend
 * coefficients from the colours and bounds. Lookups use these derived values as they stand, so
 * Setup must run again after a colour or bound is set by hand. The tables are allocated and freed
 * together, and m_nZones says how many entries count, with -1 for an empty map.
 */
#include "zelwincommon/color_map.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "zelcommon/dxf.h"
#include "zelcommon/strings_matrix.h"
#include "zelsupport/number_text.h"
#include "zelsupport/replacing_file.h"

namespace {

// Length of every table. No palette may be longer, because StandardColors copies its entries
// without comparing against N.
constexpr int N = CDT_ColorMap::kMaxZones;
const COLORREF kBackColor = RGB(22, 72, 72);
const COLORREF kSeaColor = RGB(176, 247, 237);

const COLORREF kPalette0[18] = {RGB(89, 157, 86),   RGB(105, 166, 96),  RGB(120, 175, 106), RGB(136, 185, 117),
                                RGB(152, 194, 127), RGB(167, 203, 137), RGB(183, 212, 147), RGB(199, 222, 158),
                                RGB(214, 231, 168), RGB(230, 240, 178), RGB(244, 223, 158), RGB(255, 211, 143),
                                RGB(242, 195, 124), RGB(236, 188, 116), RGB(231, 180, 109), RGB(216, 165, 97),
                                RGB(201, 151, 84),  RGB(187, 136, 72)};
// Neighbouring entries repeat, so in smooth mode the even inner zones stay flat and the odd ones
// blend: zone 1 runs from red to purple, while zone 2 is purple at both ends.
const COLORREF kPalette1[16] = {RGB(255, 0, 0),   RGB(127, 0, 127), RGB(127, 0, 127), RGB(0, 0, 255),
                                RGB(0, 0, 255),   RGB(0, 127, 255), RGB(0, 127, 255), RGB(0, 255, 255),
                                RGB(0, 255, 255), RGB(0, 255, 127), RGB(0, 255, 127), RGB(0, 255, 0),
                                RGB(0, 255, 0),   RGB(127, 127, 0), RGB(127, 127, 0), RGB(255, 0, 0)};
const COLORREF kPalette2[9] = {RGB(255, 255, 255), RGB(191, 191, 255), RGB(127, 127, 255),
                               RGB(63, 63, 255),   RGB(0, 0, 255),     RGB(0, 0, 191),
                               RGB(0, 0, 127),     RGB(0, 0, 63),      RGB(0, 0, 1)};
const COLORREF kPalette3[9] = {RGB(127, 255, 127), RGB(127, 223, 159), RGB(127, 191, 191),
                               RGB(127, 159, 223), RGB(127, 127, 255), RGB(159, 127, 223),
                               RGB(191, 127, 191), RGB(223, 127, 159), RGB(255, 127, 127)};

// Truncation toward zero in a wide integer, then the low 8 bits: values above 255 wrap.
// Values no 64-bit integer holds (and NaN) give 0 instead of undefined behaviour.
unsigned low8(double v)
{
    // The negated comparison also catches NaN, for which any ordering test is false. The limit
    // lies just under 2^63, about 9.22e18, so the cast below stays in range.
    if (!(std::fabs(v) < 9.0e18)) return 0;
    return static_cast<unsigned>(static_cast<uint64_t>(static_cast<int64_t>(v)) & 0xFFu);
}

// Resetting the pointer makes a second call harmless, and the null pointer later tells the
// accessors that there is no table.
template <typename T>
void free_table(T*& p)
{
    delete[] p;
    p = nullptr;
}

template <typename T>
bool alloc_table(T*& p)
{
    // The trailing parentheses zero the elements. sLoad relies on this: a bound that the file does
    // not give reads as 0.
    p = new (std::nothrow) T[N]();
    return p != nullptr;
}

bool starts_with(const char* s, const char* prefix) { return std::strncmp(s, prefix, std::strlen(prefix)) == 0; }

// Keeps the low 8 bits of each number, so 256 becomes 0, 257 becomes 1 and -1 becomes 255.
COLORREF colour_from_fields(char* r, char* g, char* b)
{
    return RGB(static_cast<unsigned>(zelsupport::c_atoi(r)) & 0xFFu,
               static_cast<unsigned>(zelsupport::c_atoi(g)) & 0xFFu,
               static_cast<unsigned>(zelsupport::c_atoi(b)) & 0xFFu);
}

}  // namespace

CDT_ColorMap::CDT_ColorMap()
    : m_nZones(-1),
      m_pColors(nullptr),
      m_pBounds(nullptr),
      m_pAci(nullptr),
      m_pRedA(nullptr),
      m_pRedB(nullptr),
      m_pGreenA(nullptr),
      m_pGreenB(nullptr),
      m_pBlueA(nullptr),
      m_pBlueB(nullptr),
      m_dZoneStep(0),
      m_BackColor(kBackColor),
      m_SeaColor(kSeaColor),
      m_iSmooth(0)
{
}

// Delegating first gives null pointers, which Copy needs because it frees the tables before
// allocating. For a source without tables Copy stops early, so the plain settings are carried over
// here while the zone count stays -1.
CDT_ColorMap::CDT_ColorMap(const CDT_ColorMap& other) : CDT_ColorMap()
{
    Copy(&other);
    if (other.m_pColors == nullptr) {
        m_dZoneStep = other.m_dZoneStep;
        m_BackColor = other.m_BackColor;
        m_SeaColor = other.m_SeaColor;
        m_iSmooth = other.m_iSmooth;
    }
}

// Gives this object its own tables. A source without tables empties this map but still passes on
// its step, its two extra colours and the smooth flag.
CDT_ColorMap& CDT_ColorMap::operator=(const CDT_ColorMap& other)
{
    if (this != &other) {
        if (other.m_pColors == nullptr) {
            Release();
            m_dZoneStep = other.m_dZoneStep;
            m_BackColor = other.m_BackColor;
            m_SeaColor = other.m_SeaColor;
            m_iSmooth = other.m_iSmooth;
        } else {
            Copy(&other);
        }
    }
    return *this;
}

CDT_ColorMap::~CDT_ColorMap() { Release(); }

// May be called repeatedly. The zone count falls back to -1 together with the tables, while the
// step, the back and sea colours and the smooth flag keep their values.
void CDT_ColorMap::Release()
{
    free_table(m_pColors);
    free_table(m_pBounds);
    free_table(m_pAci);
    free_table(m_pRedA);
    free_table(m_pRedB);
    free_table(m_pGreenA);
    free_table(m_pGreenB);
    free_table(m_pBlueA);
    free_table(m_pBlueB);
    m_nZones = -1;
}

// Leaves either all tables, zeroed, or none. Success does not make the map usable yet: m_nZones is
// still -1 until StandardColors or another step sets it.
short CDT_ColorMap::sAllocate()
{
    Release();
    bool ok = alloc_table(m_pColors) && alloc_table(m_pBounds) && alloc_table(m_pAci) && alloc_table(m_pRedA) &&
              alloc_table(m_pRedB) && alloc_table(m_pGreenA) && alloc_table(m_pGreenB) && alloc_table(m_pBlueA) &&
              alloc_table(m_pBlueB);
    // The chain above stops at the first failure, so some tables may exist; Release frees those
    // and skips over the null ones.
    if (!ok) {
        Release();
        return 0;
    }
    return 1;
}

void CDT_ColorMap::Copy(const CDT_ColorMap* source)
{
    // sAllocate frees the current tables first, so copying an object onto itself would destroy the
    // data before it is read.
    if (source == this) return;
    if (!source || !source->m_pColors || !sAllocate()) {
        Release();
        return;
    }
    // Must follow sAllocate, which resets the count to -1.
    m_nZones = source->m_nZones;
    m_dZoneStep = source->m_dZoneStep;
    m_BackColor = source->m_BackColor;
    m_SeaColor = source->m_SeaColor;
    m_iSmooth = source->m_iSmooth;
    // Whole tables are copied, not just the m_nZones entries in use, so entries beyond the count
    // survive as well.
    std::memcpy(m_pColors, source->m_pColors, sizeof(COLORREF) * N);
    std::memcpy(m_pBounds, source->m_pBounds, sizeof(double) * N);
    std::memcpy(m_pAci, source->m_pAci, sizeof(int16_t) * N);
    std::memcpy(m_pRedA, source->m_pRedA, sizeof(double) * N);
    std::memcpy(m_pRedB, source->m_pRedB, sizeof(double) * N);
    std::memcpy(m_pGreenA, source->m_pGreenA, sizeof(double) * N);
    std::memcpy(m_pGreenB, source->m_pGreenB, sizeof(double) * N);
    std::memcpy(m_pBlueA, source->m_pBlueA, sizeof(double) * N);
    std::memcpy(m_pBlueB, source->m_pBlueB, sizeof(double) * N);
}

// Loads colours and zone count only. Bounds, colour indices and blend coefficients stay as they
// were, so the caller has to set the bounds and run Setup. An unknown mode gets palette 0 with its
// 18 zones.
void CDT_ColorMap::StandardColors(int mode)
{
    if (!m_pColors) return;
    const COLORREF* palette = kPalette0;
    int n = 18;
    switch (mode) {
        case 1:
            palette = kPalette1;
            n = 16;
            break;
        case 2:
            palette = kPalette2;
            n = 9;
            break;
        case 3:
            palette = kPalette3;
            n = 9;
            break;
        default:
            break;
    }
    m_nZones = n;
    for (int i = 0; i < n; ++i) m_pColors[i] = palette[i];
    m_BackColor = kBackColor;
    m_SeaColor = kSeaColor;
}

void CDT_ColorMap::Setup()
{
    if (!IsSetUp()) return;
    const int n = m_nZones;
    for (int i = 0; i < n; ++i) m_pAci[i] = sGetAciNumber(m_pColors[i]);
    // The first and last zones get no coefficients because GetColor(double) shows them flat. Zone
    // i lies between bounds i - 1 and i, and blends from colour i - 1 to colour i.
    for (int i = 1; i <= n - 2; ++i) {
        const double b0 = m_pBounds[i - 1], b1 = m_pBounds[i];
        const COLORREF lo = m_pColors[i - 1], up = m_pColors[i];
        double* intercepts[3] = {m_pRedA, m_pGreenA, m_pBlueA};
        double* slopes[3] = {m_pRedB, m_pGreenB, m_pBlueB};
        const double L[3] = {static_cast<double>(GetRValue(lo)), static_cast<double>(GetGValue(lo)),
                             static_cast<double>(GetBValue(lo))};
        const double U[3] = {static_cast<double>(GetRValue(up)), static_cast<double>(GetGValue(up)),
                             static_cast<double>(GetBValue(up))};
        for (int c = 0; c < 3; ++c) {
            if (b1 != b0) {
                // Straight line through both ends, stored as slope and intercept. With bounds 100
                // and 200 and red 89 and 105, k is 0.01, the slope 0.16 and the intercept 0.01 *
                // (200 * 89 - 100 * 105) = 73, so height 133 gives 94.28.
                double k = 1.0 / (b1 - b0);
                slopes[c][i] = k * (U[c] - L[c]);
                intercepts[c][i] = k * (b1 * L[c] - b0 * U[c]);
            } else {
                // Avoids dividing by zero. ZoneOf cannot pick such a zone: a height not above the
                // shared bound has already matched the zone below.
                slopes[c][i] = 0.0;
                intercepts[c][i] = 0.5;
            }
        }
    }
}

int CDT_ColorMap::SystemColorMap(double zmin, double zmax, int mode)
{
    Release();
    if (!sAllocate()) {
        m_nZones = -1;
        return 1;
    }
    StandardColors(mode);
    const int n = m_nZones;
    // The palette decides the zone count, so StandardColors has to come first. For 0 to 1800 in
    // mode 0 the step is 100.
    m_dZoneStep = (zmax - zmin) / n;
    // Only upper bounds are stored, here 100, 200 and so on up to zmax; zmin itself is not kept.
    for (int i = 0; i < n; ++i) m_pBounds[i] = zmin + (i + 1) * m_dZoneStep;
    Setup();
    return 1;
}

// Takes a zone index, not a height, and clamps it into the zones in use. An integer argument
// selects this overload, so a height must be passed as a floating-point value.
COLORREF CDT_ColorMap::GetColor(int index) const
{
    if (!IsSetUp()) return m_BackColor;
    if (index < 0) index = 0;
    if (index >= m_nZones) index = m_nZones - 1;
    return m_pColors[index];
}

int CDT_ColorMap::GetColorNumber(double z) const
{
    // With a single zone the answer is 0 without looking at any bound; an empty map gives -2,
    // since its count is -1.
    if (m_nZones <= 1 || !m_pBounds) return m_nZones - 1;
    return ZoneOf(z);
}

// Bounds are inclusive at the top, so a height equal to a bound belongs to the lower zone. The
// last bound is not tested: anything above the others lands in the last zone, and so does NaN,
// which fails each comparison. The first match wins, so bounds are expected to rise.
int CDT_ColorMap::ZoneOf(double z) const
{
    const int m = m_nZones - 1;
    for (int b = 0; b < m; ++b)
        if (z <= m_pBounds[b]) return b;
    return m;
}

COLORREF CDT_ColorMap::GetColor(double z) const
{
    if (!IsSetUp()) return m_BackColor;
    const int m = m_nZones - 1;
    const int b = (m <= 0) ? m : ZoneOf(z);
    // The end zones must be caught here, because Setup computes no line for them.
    if (!m_iSmooth || b == 0 || b == m) return m_pColors[b];
    return RGB(low8(m_pRedB[b] * z + m_pRedA[b]), low8(m_pGreenB[b] * z + m_pGreenA[b]),
               low8(m_pBlueB[b] * z + m_pBlueA[b]));
}

void CDT_ColorMap::GetColor(double z, float rgb[3]) const
{
    const COLORREF c = GetColor(z);
    const float k = 1.0f / 255.0f;
    rgb[0] = static_cast<float>(GetRValue(c)) * k;
    rgb[1] = static_cast<float>(GetGValue(c)) * k;
    rgb[2] = static_cast<float>(GetBValue(c)) * k;
}

void CDT_ColorMap::GetColor(double z, double rgb[3]) const
{
    const COLORREF c = GetColor(z);
    const double k = 1.0 / 255.0;
    rgb[0] = GetRValue(c) * k;
    rgb[1] = GetGValue(c) * k;
    rgb[2] = GetBValue(c) * k;
}

// Scales each channel separately and wraps instead of clamping: 152 times 2 is 304, which becomes
// 48. In an empty map the back colour is scaled.
COLORREF CDT_ColorMap::GetColor(double z, double factor) const
{
    const COLORREF c = GetColor(z);
    return RGB(low8(GetRValue(c) * factor), low8(GetGValue(c) * factor), low8(GetBValue(c) * factor));
}

// Accepts 5 to 17 and ignores other values. Only the count changes; the bounds are not spread out
// again.
void CDT_ColorMap::SetSize(int n)
{
    if (n > 4 && n < 18) m_nZones = n;
}

double CDT_ColorMap::GetBound(int i) const { return (m_pBounds && i >= 0 && i < N) ? m_pBounds[i] : 0.0; }

// Coefficients next to this bound stay old until Setup runs. The index is checked against the
// table length, not the zone count, so entries beyond the count can be written too.
void CDT_ColorMap::SetBound(int i, double z)
{
    if (m_pBounds && i >= 0 && i < N) m_pBounds[i] = z;
}

short CDT_ColorMap::sGetIndex(int i) const { return (m_pAci && i >= 0 && i < N) ? m_pAci[i] : 0; }

void CDT_ColorMap::SetIndex(int i, short aci)
{
    if (m_pAci && i >= 0 && i < N) m_pAci[i] = aci;
}

void CDT_ColorMap::SetColor(int i, COLORREF colour)
{
    if (m_pColors && i >= 0 && i < N) m_pColors[i] = colour;
}

// Writes counts, colours and bounds as comma-separated lines that sLoad reads back. Colour indices
// and coefficients are left out because Setup rebuilds them; the smooth flag is not stored.
short CDT_ColorMap::sSave(const char* path) const
{
    if (!path || !IsSetUp()) return 0;
    auto rgb = [](COLORREF c) {
        return std::to_string(GetRValue(c)) + "," + std::to_string(GetGValue(c)) + "," + std::to_string(GetBValue(c));
    };
    std::string s = "# Tepnor ColorMAP: Zone Definition\n#\n#\n";
    s += "ZONES," + std::to_string(m_nZones) + "\n#\n";
    for (int i = 0; i < m_nZones; ++i) s += "COLOR," + std::to_string(i) + "," + rgb(m_pColors[i]) + "\n";
    s += "#\n";
    for (int i = 0; i < m_nZones; ++i) s += "ZONE," + std::to_string(i) + "," + zelsupport::fixed6(m_pBounds[i]) + "\n";
    s += "#\nBACKCOLOR," + rgb(m_BackColor) + "\n#\nSEACOLOR," + rgb(m_SeaColor) + "\n#\n#\n# END\n";
    return zelsupport::write_file_atomically(path, s) ? 1 : 0;
}

// Reads into a temporary map, so a file that is rejected or breaks off with a read error leaves
// the current map alone.
short CDT_ColorMap::sLoad(const char* path)
{
    if (!path) return 0;
    FILE* fp = std::fopen(path, "r");
    if (!fp) return 0;
    CDT_ColorMap tmp;
    if (!tmp.sAllocate()) {
        std::fclose(fp);
        m_nZones = -1;
        return 0;
    }
    // Supplies default colours for entries the file does not mention. It also sets the count to
    // 18, which the next line undoes so that a file without a ZONES line can be recognised.
    tmp.StandardColors(0);
    tmp.m_nZones = -1;
    tmp.m_iSmooth = 0;
    bool rejected = false;
    char line[256];
    while (true) {
        clear_strings(line, static_cast<int>(sizeof line));
        if (!std::fgets(line, sizeof line, fp)) break;
        if (line[0] == '#') continue;
        str_upper(line, static_cast<int>(sizeof line));
        enum { kZones, kBack, kSea, kColor, kZone, kNone } kind = kNone;
        // Matching is by prefix, so ZONES has to be tried before ZONE; otherwise the count line
        // would be taken for a bound.
        if (starts_with(line, "ZONES"))
            kind = kZones;
        else if (starts_with(line, "BACKCOLOR"))
            kind = kBack;
        else if (starts_with(line, "SEACOLOR"))
            kind = kSea;
        else if (starts_with(line, "COLOR"))
            kind = kColor;
        else if (starts_with(line, "ZONE"))
            kind = kZone;
        if (kind == kNone) continue;
        char* f[8];
        const int nf = zel_delimit_str(line, f, ',');
        // A line with the wrong number of fields is ignored, not treated as an error.
        if (kind == kZones && nf == 2) {
            int n = zelsupport::c_atoi(f[1]);
            // At most 18 zones fit the tables; a count outside 1 ... 18 makes the file unusable.
            if (n < 1 || n > N) rejected = true;
            tmp.m_nZones = n;
        } else if (kind == kBack && nf == 4) {
            tmp.m_BackColor = colour_from_fields(f[1], f[2], f[3]);
        } else if (kind == kSea && nf == 4) {
            tmp.m_SeaColor = colour_from_fields(f[1], f[2], f[3]);
        } else if (kind == kColor && nf == 5) {
            int i = zelsupport::c_atoi(f[1]);
            if (i >= 0 && i < N) tmp.m_pColors[i] = colour_from_fields(f[2], f[3], f[4]);
        } else if (kind == kZone && nf == 3) {
            int i = zelsupport::c_atoi(f[1]);
            if (i >= 0 && i < N) tmp.m_pBounds[i] = zelsupport::c_atof(f[2]);
        }
    }
    const bool read_error = std::ferror(fp) != 0;
    std::fclose(fp);
    // Without a usable zone count the map would not be set up: keep the old one instead.
    if (rejected || read_error || tmp.m_nZones < 1) return 0;
    Copy(&tmp);
    // Copy leaves no tables when it cannot allocate them.
    if (!m_pColors) return 0;
    // The file holds only colours and bounds, so the derived tables are computed now.
    Setup();
    return 1;
}
