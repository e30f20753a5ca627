#pragma once
// Plain Windows-shaped value types that exported signatures use: colours, points,
// sizes, rectangles and the packed bitmap model. No toolkit code here: the display
// library draws into these bitmaps, the core library (JPEG export) reads them.

#include <cstdint>
#include <vector>

#include "zelcommon/export.h"
#include "zelcommon/value_types.h"

// A colour: red in the lowest byte, then green, then blue, top byte 0.
typedef uint32_t COLORREF;

constexpr COLORREF RGB(unsigned r, unsigned g, unsigned b)
{
    return static_cast<COLORREF>((r & 0xFFu) | ((g & 0xFFu) << 8) | ((b & 0xFFu) << 16));
}
constexpr unsigned GetRValue(COLORREF c) { return c & 0xFFu; }
constexpr unsigned GetGValue(COLORREF c) { return (c >> 8) & 0xFFu; }
constexpr unsigned GetBValue(COLORREF c) { return (c >> 16) & 0xFFu; }

struct POINT {
    int32_t x;
    int32_t y;
};

struct SIZE {
    int32_t cx;
    int32_t cy;
};

struct RECT {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

class ZELCOMMON_API CPoint : public POINT {
public:
    CPoint() : POINT{0, 0} {}
    CPoint(int32_t x_, int32_t y_) : POINT{x_, y_} {}
    CPoint(POINT p) : POINT(p) {}
    void Offset(int32_t dx, int32_t dy)
    {
        x += dx;
        y += dy;
    }
    bool operator==(const POINT& p) const { return x == p.x && y == p.y; }
    bool operator!=(const POINT& p) const { return !(*this == p); }
    CPoint operator+(const POINT& p) const { return CPoint(x + p.x, y + p.y); }
    CPoint operator-(const POINT& p) const { return CPoint(x - p.x, y - p.y); }
};

class ZELCOMMON_API CSize : public SIZE {
public:
    CSize() : SIZE{0, 0} {}
    CSize(int32_t cx_, int32_t cy_) : SIZE{cx_, cy_} {}
    bool operator==(const SIZE& s) const { return cx == s.cx && cy == s.cy; }
};

// Right and bottom are exclusive, as on Windows: Width() = right - left.
class ZELCOMMON_API CRect : public RECT {
public:
    CRect() : RECT{0, 0, 0, 0} {}
    CRect(int32_t l, int32_t t, int32_t r, int32_t b) : RECT{l, t, r, b} {}
    CRect(const RECT& r) : RECT(r) {}
    CRect(POINT topLeft, POINT bottomRight) : RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}

    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    CPoint TopLeft() const { return CPoint(left, top); }
    CPoint BottomRight() const { return CPoint(right, bottom); }
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
    bool IsRectEmpty() const { return right <= left || bottom <= top; }
    bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    // Inside means left <= x < right and top <= y < bottom.
    bool PtInRect(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    void SetRect(int32_t l, int32_t t, int32_t r, int32_t b)
    {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    void OffsetRect(int32_t dx, int32_t dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    void InflateRect(int32_t dx, int32_t dy)
    {
        left -= dx;
        right += dx;
        top -= dy;
        bottom += dy;
    }
    void DeflateRect(int32_t dx, int32_t dy) { InflateRect(-dx, -dy); }
    void NormalizeRect();
    // Intersection of a and b; empty (all zero) when they do not overlap. Returns non-empty.
    bool IntersectRect(const RECT& a, const RECT& b);
    bool operator==(const RECT& r) const
    {
        return left == r.left && top == r.top && right == r.right && bottom == r.bottom;
    }
    bool operator!=(const RECT& r) const { return !(*this == r); }
};

// Description of a bitmap as the GetObject call of the bitmap reports it.
struct BITMAP {
    int32_t bmType;
    int32_t bmWidth;
    int32_t bmHeight;
    int32_t bmWidthBytes;
    uint16_t bmPlanes;
    uint16_t bmBitsPixel;
    void* bmBits;
};

// The device-independent bitmap information header, 40 bytes, in the host's (little-endian) order.
struct BITMAPINFOHEADER {
    uint32_t biSize;
    int32_t biWidth;
    int32_t biHeight;  // positive: rows bottom-up
    uint16_t biPlanes;
    uint16_t biBitCount;
    uint32_t biCompression;
    uint32_t biSizeImage;
    int32_t biXPelsPerMeter;
    int32_t biYPelsPerMeter;
    uint32_t biClrUsed;
    uint32_t biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40, "the information header is 40 bytes");

// Packed pixel encodings of the bitmap model: 16 bits as 5-5-5 (red in bits 10-14),
// 24 bits as blue, green, red, 32 bits as blue, green, red, unused.
ZELCOMMON_API uint16_t zel_pack_555(COLORREF c);
ZELCOMMON_API COLORREF zel_unpack_555(uint16_t v);

class CBitmap;

// What a bitmap needs to know of the device it is made compatible with or selected into.
class ZELCOMMON_API ZelBitmapHost {
public:
    virtual ~ZelBitmapHost();
    // Bits per pixel of bitmaps created compatible with this device.
    virtual int CompatibleBitsPerPixel() const = 0;
    // The bitmap is being deleted or re-created while selected into this device.
    virtual void BitmapGone(CBitmap* bitmap) = 0;
};

// Base of every drawing object (bitmap, pen, brush, font, region).
class ZELCOMMON_API CGdiObject {
public:
    CGdiObject() = default;
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;
    virtual ~CGdiObject();
    // True while the object holds a created drawing object.
    bool GetSafeHandle() const { return m_created; }
    virtual int DeleteObject();

protected:
    bool m_created = false;
};

// A device-dependent bitmap: our own packed buffer of width x height pixels at 16, 24 or
// 32 bits, rows top-down one after another without padding (the bits calls' layout).
class ZELCOMMON_API CBitmap : public CGdiObject {
public:
    CBitmap() = default;
    ~CBitmap() override;

    // planes must be 1, bitsPerPixel 16, 24 or 32, sizes positive; bits (may be null:
    // all zero) holds width x height pixels in the packed layout. Returns 1 or 0.
    int CreateBitmap(int width, int height, unsigned planes, unsigned bitsPerPixel, const void* bits);
    int CreateBitmapIndirect(const BITMAP* bm);
    // A bitmap with the pixel depth of the device (or of the bitmap selected into it).
    int CreateCompatibleBitmap(const ZelBitmapHost* device, int width, int height);
    int DeleteObject() override;

    // Fills *bm; returns the bytes written (0 when no bitmap exists).
    int GetBitmap(BITMAP* bm) const;
    int GetObject(int count, void* buffer) const;
    // Copy at most count bytes of the packed pixels out / in; returns the bytes copied.
    uint32_t GetBitmapBits(uint32_t count, void* bits) const;
    uint32_t SetBitmapBits(uint32_t count, const void* bits);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int BitsPerPixel() const { return m_bpp; }
    int BytesPerPixel() const { return m_bpp / 8; }
    int WidthBytes() const { return m_width * (m_bpp / 8); }
    uint32_t ByteSize() const { return static_cast<uint32_t>(m_bits.size()); }
    uint8_t* Bits() { return m_bits.empty() ? nullptr : m_bits.data(); }
    const uint8_t* Bits() const { return m_bits.empty() ? nullptr : m_bits.data(); }
    // Changes whenever the buffer is created, re-created or deleted.
    uint64_t Generation() const { return m_generation; }

    // Pixel access in colours; outside the bitmap GetPixelColor gives CLR_INVALID.
    COLORREF GetPixelColor(int x, int y) const;
    void SetPixelColor(int x, int y, COLORREF c);
    // The packed value of a colour in this bitmap's format (bytes in memory order).
    void EncodePixel(COLORREF c, uint8_t* out) const;
    COLORREF DecodePixel(const uint8_t* in) const;

    // Selection bookkeeping of the display library: a bitmap sits in at most one device.
    ZelBitmapHost* SelectedInto() const { return m_host; }
    void SetSelectedInto(ZelBitmapHost* host) { m_host = host; }

private:
    void Forget();
    void ClearBits();

    int m_width = 0;
    int m_height = 0;
    int m_bpp = 0;
    std::vector<uint8_t> m_bits;
    uint64_t m_generation = 0;
    ZelBitmapHost* m_host = nullptr;
};

inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;
