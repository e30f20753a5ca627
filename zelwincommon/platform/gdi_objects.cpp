/*
 * Keeps the logical records behind pens, brushes, fonts and regions, together with the
 * process-wide screen depth and the shared stock objects. The create calls check their input
 * before they write, so a refused call leaves the earlier record in place, and a successful one
 * sets m_created. The record getters refuse an object whose flag is not set. Regions are held as a
 * QRegion, and their edges are translated between GDI's exclusive right and bottom and Qt's
 * inclusive ones. The screen depth is read from the environment once, on first use, and can be
 * replaced afterwards.
 */
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <QPolygon>

#include "zelwincommon/gdi.h"

namespace {

// Stays 0 until init_screen_depth has run, so it is read and written behind the call_once in the
// two functions below.
int g_screen_bpp = 0;
std::once_flag g_screen_once;

bool usable_depth(int bpp) { return bpp == 16 || bpp == 24 || bpp == 32; }

void init_screen_depth()
{
    // An unset variable, text that is not a number, or an unsupported depth such as 8 ends up as
    // 32.
    const char* env = std::getenv("ZEL_SCREEN_DEPTH");
    int bpp = env ? std::atoi(env) : 0;
    g_screen_bpp = usable_depth(bpp) ? bpp : 32;
}

int region_kind(const QRegion& r)
{
    if (r.isEmpty()) return NULLREGION;
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

}  // namespace

void ZelSetScreenBitsPerPixel(int bitsPerPixel)
{
    // The environment is read before the new value is stored; otherwise a later first call of
    // ZelGetScreenBitsPerPixel would overwrite that value.
    std::call_once(g_screen_once, init_screen_depth);
    if (usable_depth(bitsPerPixel)) g_screen_bpp = bitsPerPixel;
}

int ZelGetScreenBitsPerPixel()
{
    std::call_once(g_screen_once, init_screen_depth);
    return g_screen_bpp;
}

int CPen::CreatePen(int style, int width, COLORREF colour)
{
    if (style < PS_SOLID || style > PS_INSIDEFRAME || width < 0) return 0;
    if (width == 0) width = 1;
    // Dash patterns exist for one-pixel pens, so PS_DASH with width 3 is stored as PS_SOLID.
    // PS_NULL and PS_INSIDEFRAME keep their style at any width.
    if (width > 1 && style >= PS_DASH && style <= PS_DASHDOTDOT) style = PS_SOLID;
    m_log.lopnStyle = static_cast<uint32_t>(style);
    m_log.lopnWidth = POINT{width, 0};
    // Keeps the three colour bytes and drops the top byte of the COLORREF.
    m_log.lopnColor = colour & 0x00FFFFFFu;
    m_created = true;
    return 1;
}

int CPen::CreatePenIndirect(const LOGPEN* log)
{
    return log ? CreatePen(static_cast<int>(log->lopnStyle), log->lopnWidth.x, log->lopnColor) : 0;
}

int CPen::GetLogPen(LOGPEN* log) const
{
    if (!log || !m_created) return 0;
    *log = m_log;
    return 1;
}

int CPen::GetObject(int count, void* buffer) const
{
    // A buffer that is too small is refused rather than partly filled; a larger one receives just
    // the record, and the return value is the number of bytes written.
    if (!buffer || count < static_cast<int>(sizeof(LOGPEN)) || !m_created) return 0;
    std::memcpy(buffer, &m_log, sizeof(LOGPEN));
    return static_cast<int>(sizeof(LOGPEN));
}

int CBrush::CreateSolidBrush(COLORREF colour)
{
    m_log = LOGBRUSH{static_cast<uint32_t>(BS_SOLID), colour & 0x00FFFFFFu, 0};
    m_created = true;
    return 1;
}

int CBrush::CreateBrushIndirect(const LOGBRUSH* log)
{
    // Solid and null brushes are the supported styles; hatched or patterned ones fail and leave
    // the brush unchanged.
    if (!log || (log->lbStyle != static_cast<uint32_t>(BS_SOLID) && log->lbStyle != static_cast<uint32_t>(BS_NULL)))
        return 0;
    m_log = *log;
    m_log.lbColor &= 0x00FFFFFFu;
    m_created = true;
    return 1;
}

int CBrush::GetLogBrush(LOGBRUSH* log) const
{
    if (!log || !m_created) return 0;
    *log = m_log;
    return 1;
}

int CBrush::GetObject(int count, void* buffer) const
{
    if (!buffer || count < static_cast<int>(sizeof(LOGBRUSH)) || !m_created) return 0;
    std::memcpy(buffer, &m_log, sizeof(LOGBRUSH));
    return static_cast<int>(sizeof(LOGBRUSH));
}

int CFont::CreateFontIndirect(const LOGFONT* log)
{
    if (!log) return 0;
    m_log = *log;
    // Forces a terminator, because a caller's record may fill the whole array and the name is
    // later read as a C string.
    m_log.lfFaceName[sizeof m_log.lfFaceName - 1] = '\0';
    m_created = true;
    return 1;
}

int CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, uint8_t italic,
                      uint8_t underline, uint8_t strikeOut, uint8_t charSet, uint8_t outPrecision,
                      uint8_t clipPrecision, uint8_t quality, uint8_t pitchAndFamily, const char* faceName)
{
    // Zeroing the record terminates the name after strncpy, which copies at most one byte less
    // than the array, and leaves it empty when faceName is null.
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    lf.lfStrikeOut = strikeOut;
    lf.lfCharSet = charSet;
    lf.lfOutPrecision = outPrecision;
    lf.lfClipPrecision = clipPrecision;
    lf.lfQuality = quality;
    lf.lfPitchAndFamily = pitchAndFamily;
    if (faceName) std::strncpy(lf.lfFaceName, faceName, sizeof lf.lfFaceName - 1);
    return CreateFontIndirect(&lf);
}

// Adding 360, half the divisor, rounds to the nearest pixel: 80 (8 points) gives 8040 / 720 = 11,
// where the exact value is 10.67.
int CFont::CreatePointFont(int pointSize, const char* faceName)
{
    // Tenths of a point to a character height in pixels at 96 per inch (negative: character height).
    int pixels = (pointSize * 96 + 360) / 720;
    return CreateFont(-pixels, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, faceName);
}

int CFont::GetLogFont(LOGFONT* log) const
{
    if (!log || !m_created) return 0;
    *log = m_log;
    return 1;
}

int CFont::GetObject(int count, void* buffer) const
{
    if (!buffer || count < static_cast<int>(sizeof(LOGFONT)) || !m_created) return 0;
    std::memcpy(buffer, &m_log, sizeof(LOGFONT));
    return static_cast<int>(sizeof(LOGFONT));
}

int CRgn::CreateRectRgn(int left, int top, int right, int bottom)
{
    CRect r(left, top, right, bottom);
    // Corners may come in either order. Right and bottom stay outside the region, so equal edges
    // give an empty region and still return 1.
    r.NormalizeRect();
    m_region = QRegion(r.left, r.top, r.Width(), r.Height());
    m_created = true;
    return 1;
}

int CRgn::CreateRectRgnIndirect(const RECT* rect)
{
    return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : 0;
}

int CRgn::CreateEllipticRgn(int left, int top, int right, int bottom)
{
    CRect r(left, top, right, bottom);
    r.NormalizeRect();
    m_region = QRegion(r.left, r.top, r.Width(), r.Height(), QRegion::Ellipse);
    m_created = true;
    return 1;
}

int CRgn::CreatePolygonRgn(const POINT* points, int count, int fillMode)
{
    if (!points || count < 2) return 0;
    QPolygon poly;
    poly.reserve(count);
    for (int i = 0; i < count; ++i) poly << QPoint(points[i].x, points[i].y);
    // Any fill mode other than WINDING is treated as alternate filling.
    m_region = QRegion(poly, fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    m_created = true;
    return 1;
}

// The target may also be one of the operands, since Qt builds the result before it is assigned.
// RGN_COPY ignores b, RGN_DIFF is a minus b, and an unknown mode returns before anything is
// changed.
int CRgn::CombineRgn(const CRgn* a, const CRgn* b, int mode)
{
    if (!a || (mode != RGN_COPY && !b)) return RGN_ERROR;
    switch (mode) {
        case RGN_AND:
            m_region = a->m_region.intersected(b->m_region);
            break;
        case RGN_OR:
            m_region = a->m_region.united(b->m_region);
            break;
        case RGN_XOR:
            m_region = a->m_region.xored(b->m_region);
            break;
        case RGN_DIFF:
            m_region = a->m_region.subtracted(b->m_region);
            break;
        case RGN_COPY:
            m_region = a->m_region;
            break;
        default:
            return RGN_ERROR;
    }
    m_created = true;
    return region_kind(m_region);
}

int CRgn::OffsetRgn(int dx, int dy)
{
    if (!m_created) return RGN_ERROR;
    m_region.translate(dx, dy);
    return region_kind(m_region);
}

bool CRgn::PtInRegion(int x, int y) const { return m_created && m_region.contains(QPoint(x, y)); }

int CRgn::GetRgnBox(RECT* rect) const
{
    if (!rect || !m_created) return RGN_ERROR;
    // QRect's right and bottom name the last pixel inside, so one is added to each: columns 4 to 7
    // are reported as left 4, right 8.
    QRect b = m_region.boundingRect();
    *rect = m_region.isEmpty() ? RECT{0, 0, 0, 0} : RECT{b.left(), b.top(), b.right() + 1, b.bottom() + 1};
    return region_kind(m_region);
}

bool CRgn::EqualRgn(const CRgn* other) const { return other && m_region == other->m_region; }

int CRgn::DeleteObject()
{
    m_region = QRegion();
    return CGdiObject::DeleteObject();
}

// The set is built on the first call and then shared by all callers for the life of the process.
// The returned pointers belong to this function and must not be deleted. Unknown indices give
// null.
CGdiObject* ZelStockObject(int index)
{
    struct Stock {
        CBrush brushes[6];
        CPen pens[3];
        CFont system, gui;
        Stock()
        {
            // The array is indexed by the stock constants themselves, and the range check at the
            // end relies on the same numbering.
            brushes[WHITE_BRUSH].CreateSolidBrush(RGB(255, 255, 255));
            brushes[LTGRAY_BRUSH].CreateSolidBrush(RGB(192, 192, 192));
            brushes[GRAY_BRUSH].CreateSolidBrush(RGB(128, 128, 128));
            brushes[DKGRAY_BRUSH].CreateSolidBrush(RGB(64, 64, 64));
            brushes[BLACK_BRUSH].CreateSolidBrush(RGB(0, 0, 0));
            LOGBRUSH null_brush{static_cast<uint32_t>(BS_NULL), 0, 0};
            brushes[NULL_BRUSH].CreateBrushIndirect(&null_brush);
            pens[0].CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
            pens[1].CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
            pens[2].CreatePen(PS_NULL, 1, RGB(0, 0, 0));
            // The system font of the original platform: 16 pixels high, bold.
            system.CreateFont(16, 7, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "DejaVu Sans");
            // A negative height means character height; 11 pixels is what CreatePointFont computes
            // for 8 points.
            gui.CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "DejaVu Sans");
        }
    };
    static Stock stock;
    if (index >= WHITE_BRUSH && index <= NULL_BRUSH) return &stock.brushes[index];
    if (index >= WHITE_PEN && index <= NULL_PEN) return &stock.pens[index - WHITE_PEN];
    if (index == SYSTEM_FONT) return &stock.system;
    if (index == DEFAULT_GUI_FONT) return &stock.gui;
    return nullptr;
}
