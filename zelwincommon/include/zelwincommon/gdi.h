#pragma once
// Our drawing layer in the shape of the Windows one: device contexts, pens, brushes, fonts
// and regions over the packed bitmaps of the core library (CBitmap, platform_types.h).
//
// Pixel rules are those of GDI: LineTo leaves out its end point; Rectangle(l, t, r, b) and
// Ellipse cover columns l ... r-1 and rows t ... b-1; polygons are filled by the alternate
// (even-odd) or winding rule without their right and bottom edges; blits clip against both
// bitmaps, and a blit within one bitmap may overlap itself. Shapes with curves, wide pens and
// text are rasterised by QPainter; every pixel is then written by this layer, so raster
// operations, clipping and the 16-bit 5-5-5 packing are exact.

#include <cstdint>
#include <memory>
#include <vector>

#include <QImage>
#include <QRegion>

#include "zelcommon/platform_types.h"
#include "zelwincommon/export.h"

// Pen styles.
inline constexpr int PS_SOLID = 0;
inline constexpr int PS_DASH = 1;
inline constexpr int PS_DOT = 2;
inline constexpr int PS_DASHDOT = 3;
inline constexpr int PS_DASHDOTDOT = 4;
inline constexpr int PS_NULL = 5;
inline constexpr int PS_INSIDEFRAME = 6;
// Brush styles.
inline constexpr int BS_SOLID = 0;
inline constexpr int BS_NULL = 1;
inline constexpr int BS_HOLLOW = BS_NULL;
// Polygon fill modes.
inline constexpr int ALTERNATE = 1;
inline constexpr int WINDING = 2;
// Background modes.
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;
// Arc directions.
inline constexpr int AD_COUNTERCLOCKWISE = 1;
inline constexpr int AD_CLOCKWISE = 2;
// Binary raster operations of pens and brushes.
inline constexpr int R2_BLACK = 1;
inline constexpr int R2_NOTMERGEPEN = 2;
inline constexpr int R2_MASKNOTPEN = 3;
inline constexpr int R2_NOTCOPYPEN = 4;
inline constexpr int R2_MASKPENNOT = 5;
inline constexpr int R2_NOT = 6;
inline constexpr int R2_XORPEN = 7;
inline constexpr int R2_NOTMASKPEN = 8;
inline constexpr int R2_MASKPEN = 9;
inline constexpr int R2_NOTXORPEN = 10;
inline constexpr int R2_NOP = 11;
inline constexpr int R2_MERGENOTPEN = 12;
inline constexpr int R2_COPYPEN = 13;
inline constexpr int R2_MERGEPENNOT = 14;
inline constexpr int R2_MERGEPEN = 15;
inline constexpr int R2_WHITE = 16;
// Ternary raster operations of the blits (the ones this layer carries out).
inline constexpr uint32_t SRCCOPY = 0x00CC0020;
inline constexpr uint32_t SRCPAINT = 0x00EE0086;
inline constexpr uint32_t SRCAND = 0x008800C6;
inline constexpr uint32_t SRCINVERT = 0x00660046;
inline constexpr uint32_t SRCERASE = 0x00440328;
inline constexpr uint32_t NOTSRCCOPY = 0x00330008;
inline constexpr uint32_t NOTSRCERASE = 0x001100A6;
inline constexpr uint32_t MERGEPAINT = 0x00BB0226;
inline constexpr uint32_t PATCOPY = 0x00F00021;
inline constexpr uint32_t PATINVERT = 0x005A0049;
inline constexpr uint32_t DSTINVERT = 0x00550009;
inline constexpr uint32_t BLACKNESS = 0x00000042;
inline constexpr uint32_t WHITENESS = 0x00FF0062;
// Region combination and results.
inline constexpr int RGN_AND = 1;
inline constexpr int RGN_OR = 2;
inline constexpr int RGN_XOR = 3;
inline constexpr int RGN_DIFF = 4;
inline constexpr int RGN_COPY = 5;
inline constexpr int NULLREGION = 1;
inline constexpr int SIMPLEREGION = 2;
inline constexpr int COMPLEXREGION = 3;
inline constexpr int RGN_ERROR = 0;
// Text alignment.
inline constexpr unsigned TA_LEFT = 0;
inline constexpr unsigned TA_TOP = 0;
inline constexpr unsigned TA_RIGHT = 2;
inline constexpr unsigned TA_CENTER = 6;
inline constexpr unsigned TA_BOTTOM = 8;
inline constexpr unsigned TA_BASELINE = 24;
// Device capabilities.
inline constexpr int HORZSIZE = 4;
inline constexpr int VERTSIZE = 6;
inline constexpr int HORZRES = 8;
inline constexpr int VERTRES = 10;
inline constexpr int BITSPIXEL = 12;
inline constexpr int PLANES = 14;
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;
// Stock objects.
inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int HOLLOW_BRUSH = NULL_BRUSH;
inline constexpr int WHITE_PEN = 6;
inline constexpr int BLACK_PEN = 7;
inline constexpr int NULL_PEN = 8;
inline constexpr int SYSTEM_FONT = 13;
inline constexpr int DEFAULT_GUI_FONT = 17;
// Font weights and character sets used by the profiles.
inline constexpr int FW_NORMAL = 400;
inline constexpr int FW_BOLD = 700;
inline constexpr int DEFAULT_CHARSET = 1;
inline constexpr int SHIFTJIS_CHARSET = 128;

struct LOGPEN {
    uint32_t lopnStyle;
    POINT lopnWidth;  // x is the width
    COLORREF lopnColor;
};

struct LOGBRUSH {
    uint32_t lbStyle;
    COLORREF lbColor;
    uintptr_t lbHatch;
};

struct LOGFONT {
    int32_t lfHeight;
    int32_t lfWidth;
    int32_t lfEscapement;  // tenths of a degree, counterclockwise
    int32_t lfOrientation;
    int32_t lfWeight;
    uint8_t lfItalic;
    uint8_t lfUnderline;
    uint8_t lfStrikeOut;
    uint8_t lfCharSet;
    uint8_t lfOutPrecision;
    uint8_t lfClipPrecision;
    uint8_t lfQuality;
    uint8_t lfPitchAndFamily;
    char lfFaceName[32];
};

// Depth of the screen: the depth of bitmaps made compatible with a device that has no
// bitmap of its own. 16, 24 or 32 (the default); other values are ignored. The variable
// ZEL_SCREEN_DEPTH sets the first value a process sees.
ZELWINCOMMON_API void ZelSetScreenBitsPerPixel(int bitsPerPixel);
ZELWINCOMMON_API int ZelGetScreenBitsPerPixel();

class ZELWINCOMMON_API CPen : public CGdiObject {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF colour) { CreatePen(style, width, colour); }
    // Styles 0 ... 6; a width above 1 makes the dash, dot and dash-dot styles solid, as
    // wide pens on Windows are. Width 0 counts as 1.
    int CreatePen(int style, int width, COLORREF colour);
    int CreatePenIndirect(const LOGPEN* log);
    int GetLogPen(LOGPEN* log) const;
    int GetObject(int count, void* buffer) const;
    const LOGPEN& Log() const { return m_log; }

private:
    LOGPEN m_log{};
};

class ZELWINCOMMON_API CBrush : public CGdiObject {
public:
    CBrush() = default;
    explicit CBrush(COLORREF colour) { CreateSolidBrush(colour); }
    int CreateSolidBrush(COLORREF colour);
    int CreateBrushIndirect(const LOGBRUSH* log);
    int GetLogBrush(LOGBRUSH* log) const;
    int GetObject(int count, void* buffer) const;
    const LOGBRUSH& Log() const { return m_log; }

private:
    LOGBRUSH m_log{};
};

class ZELWINCOMMON_API CFont : public CGdiObject {
public:
    CFont() = default;
    int CreateFontIndirect(const LOGFONT* log);
    int CreateFont(int height, int width, int escapement, int orientation, int weight, uint8_t italic,
                   uint8_t underline, uint8_t strikeOut, uint8_t charSet, uint8_t outPrecision, uint8_t clipPrecision,
                   uint8_t quality, uint8_t pitchAndFamily, const char* faceName);
    // Height in tenths of a point at 96 pixels per inch.
    int CreatePointFont(int pointSize, const char* faceName);
    int GetLogFont(LOGFONT* log) const;
    int GetObject(int count, void* buffer) const;
    const LOGFONT& Log() const { return m_log; }

private:
    LOGFONT m_log{};
};

class ZELWINCOMMON_API CRgn : public CGdiObject {
public:
    CRgn() = default;
    int CreateRectRgn(int left, int top, int right, int bottom);
    int CreateRectRgnIndirect(const RECT* rect);
    int CreateEllipticRgn(int left, int top, int right, int bottom);
    int CreatePolygonRgn(const POINT* points, int count, int fillMode);
    // This region becomes a op b (RGN_AND ... RGN_COPY, b unused for RGN_COPY); returns the kind.
    int CombineRgn(const CRgn* a, const CRgn* b, int mode);
    int OffsetRgn(int dx, int dy);
    bool PtInRegion(int x, int y) const;
    int GetRgnBox(RECT* rect) const;
    bool EqualRgn(const CRgn* other) const;
    int DeleteObject() override;
    const QRegion& Region() const { return m_region; }

private:
    QRegion m_region;
};

class CWnd;

// A device context: a memory device that draws into the bitmap selected into it.
class ZELWINCOMMON_API CDC : public ZelBitmapHost {
public:
    CDC();
    ~CDC() override;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // A memory device (the model device, which may be null, gives nothing else).
    int CreateCompatibleDC(const CDC* model);
    int DeleteDC();
    bool GetSafeHdc() const { return m_created; }

    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CFont* SelectObject(CFont* font);
    CBitmap* SelectObject(CBitmap* bitmap);
    // Makes a copy of the region the clip region; returns the region kind.
    int SelectObject(CRgn* region);
    // A stock pen, brush or font (the constants above); returns the previous object.
    CGdiObject* SelectStockObject(int index);
    CPen* GetCurrentPen() const { return m_state.pen; }
    CBrush* GetCurrentBrush() const { return m_state.brush; }
    CFont* GetCurrentFont() const { return m_state.font; }
    CBitmap* GetCurrentBitmap() const { return m_bitmap; }

    int SaveDC();
    // A level from SaveDC, or -1 for the last one saved.
    int RestoreDC(int savedDC);

    COLORREF SetTextColor(COLORREF c);
    COLORREF GetTextColor() const { return m_state.textColor; }
    COLORREF SetBkColor(COLORREF c);
    COLORREF GetBkColor() const { return m_state.bkColor; }
    int SetBkMode(int mode);
    int GetBkMode() const { return m_state.bkMode; }
    int SetROP2(int mode);
    int GetROP2() const { return m_state.rop2; }
    int SetPolyFillMode(int mode);
    int GetPolyFillMode() const { return m_state.fillMode; }
    int SetArcDirection(int direction);
    int GetArcDirection() const { return m_state.arcDirection; }
    unsigned SetTextAlign(unsigned flags);
    unsigned GetTextAlign() const { return m_state.textAlign; }

    int SelectClipRgn(const CRgn* region);  // null removes the clip region
    int GetClipBox(RECT* rect) const;
    virtual int GetDeviceCaps(int index) const;

    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
    int LineTo(int x, int y);
    int LineTo(POINT p) { return LineTo(p.x, p.y); }
    CPoint GetCurrentPosition() const { return m_state.position; }
    int Polyline(const POINT* points, int count);
    int Polygon(const POINT* points, int count);
    int Rectangle(int left, int top, int right, int bottom);
    int Rectangle(const RECT* rect) { return Rectangle(rect->left, rect->top, rect->right, rect->bottom); }
    int Ellipse(int left, int top, int right, int bottom);
    int Ellipse(const RECT* rect) { return Ellipse(rect->left, rect->top, rect->right, rect->bottom); }
    int Arc(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
    int Chord(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
    int Pie(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);

    void FillRect(const RECT* rect, const CBrush* brush);
    void FillSolidRect(const RECT* rect, COLORREF colour);
    void FillSolidRect(int x, int y, int width, int height, COLORREF colour);
    void FrameRect(const RECT* rect, const CBrush* brush);
    void InvertRect(const RECT* rect);
    int FillRgn(const CRgn* region, const CBrush* brush);
    int PaintRgn(const CRgn* region);

    // Sets the pixel and returns the colour it actually got (16-bit bitmaps keep 5 bits a channel).
    COLORREF SetPixel(int x, int y, COLORREF colour);
    COLORREF SetPixel(POINT p, COLORREF colour) { return SetPixel(p.x, p.y, colour); }
    int SetPixelV(int x, int y, COLORREF colour);
    COLORREF GetPixel(int x, int y) const;

    int PatBlt(int x, int y, int width, int height, uint32_t rop);
    int BitBlt(int x, int y, int width, int height, const CDC* source, int xSrc, int ySrc, uint32_t rop);
    int StretchBlt(int x, int y, int width, int height, const CDC* source, int xSrc, int ySrc, int srcWidth,
                   int srcHeight, uint32_t rop);

    int TextOut(int x, int y, const char* text, int length);
    int TextOut(int x, int y, const char* text);
    CSize GetTextExtent(const char* text, int length) const;

    // The selected bitmap as an image over the same pixels (no copy); null image when none.
    QImage Image() const;

    int CompatibleBitsPerPixel() const override;
    void BitmapGone(CBitmap* bitmap) override;

protected:
    struct State {
        CPen* pen;
        LOGPEN penLog;
        CBrush* brush;
        LOGBRUSH brushLog;
        CFont* font;
        LOGFONT fontLog;
        COLORREF textColor;
        COLORREF bkColor;
        int bkMode;
        int rop2;
        int fillMode;
        int arcDirection;
        unsigned textAlign;
        CPoint position;
        bool hasClip;
        QRegion clip;
    };
    friend class ZelDcRaster;

    bool m_created = false;
    CBitmap* m_bitmap = nullptr;
    State m_state;
    std::vector<State> m_saved;
    int m_styleStep = 0;  // position in the dash pattern along a run of LineTo calls
};

// The pen, brush and font objects behind the stock indices (owned by the library).
ZELWINCOMMON_API CGdiObject* ZelStockObject(int index);

// An image over the bitmap's own pixels (no copy; valid while the bitmap keeps its buffer);
// null image when it has no bits. 32-bit bitmaps leave the unused byte as it is.
ZELWINCOMMON_API QImage ZelBitmapView(CBitmap* bitmap);

// A copy of a bitmap as an image (for showing or saving it); null image when it has no bits.
ZELWINCOMMON_API QImage ZelBitmapToImage(const CBitmap* bitmap);
// Saves a bitmap as a picture file: format "BMP", "JPEG" (quality 0 ... 100, -1 the default),
// "PNG" or another format Qt writes. The file is replaced only when writing succeeds. 1 or 0.
ZELWINCOMMON_API int ZelSaveBitmapImage(const CBitmap* bitmap, const char* path, const char* format, int quality = -1);
