// Device context state: selection of drawing objects, saved states, modes and queries.
#include <QBuffer>
#include <QGuiApplication>
#include <QImageWriter>
#include <QScreen>

#include "platform/dc_raster.h"
#include "zelsupport/replacing_file.h"
#include "zelwincommon/gdi.h"

namespace {

// The cast is unchecked in these three helpers, so the index must name a stock object of the
// matching kind.
CPen* stock_pen(int i) { return static_cast<CPen*>(ZelStockObject(i)); }
CBrush* stock_brush(int i) { return static_cast<CBrush*>(ZelStockObject(i)); }
CFont* stock_font(int i) { return static_cast<CFont*>(ZelStockObject(i)); }

}  // namespace

// A new device starts with stock objects selected, so SelectObject has an old pen, brush or font
// to return from the first call. Beside each pointer the state keeps the object's description as
// it was when selected.
CDC::CDC()
{
    m_state.pen = stock_pen(BLACK_PEN);
    m_state.penLog = m_state.pen->Log();
    m_state.brush = stock_brush(WHITE_BRUSH);
    m_state.brushLog = m_state.brush->Log();
    m_state.font = stock_font(SYSTEM_FONT);
    m_state.fontLog = m_state.font->Log();
    m_state.textColor = RGB(0, 0, 0);
    m_state.bkColor = RGB(255, 255, 255);
    m_state.bkMode = OPAQUE;
    m_state.rop2 = R2_COPYPEN;
    m_state.fillMode = ALTERNATE;
    m_state.arcDirection = AD_COUNTERCLOCKWISE;
    m_state.textAlign = TA_LEFT | TA_TOP;
    m_state.position = CPoint(0, 0);
    m_state.hasClip = false;
}

CDC::~CDC() { DeleteDC(); }

// The device to be compatible with is ignored. A second call returns 0 until DeleteDC has run.
int CDC::CreateCompatibleDC(const CDC*)
{
    if (m_created) return 0;
    m_created = true;
    return 1;
}

// Takes the bitmap out so that another device can select it, and drops the saved states. The
// destructor calls this too, so a repeated call must work; it returns 0.
int CDC::DeleteDC()
{
    if (m_bitmap) {
        m_bitmap->SetSelectedInto(nullptr);
        m_bitmap = nullptr;
    }
    bool was = m_created;
    m_created = false;
    m_saved.clear();
    return was ? 1 : 0;
}

CPen* CDC::SelectObject(CPen* pen)
{
    // A null pen, or one without a handle, is refused with null and the current pen stays
    // selected.
    if (!pen || !pen->GetSafeHandle()) return nullptr;
    CPen* old = m_state.pen;
    m_state.pen = pen;
    m_state.penLog = pen->Log();
    // Reset wherever the pen may change: here and in RestoreDC.
    m_styleStep = 0;
    return old;
}

CBrush* CDC::SelectObject(CBrush* brush)
{
    if (!brush || !brush->GetSafeHandle()) return nullptr;
    CBrush* old = m_state.brush;
    m_state.brush = brush;
    m_state.brushLog = brush->Log();
    return old;
}

CFont* CDC::SelectObject(CFont* font)
{
    if (!font || !font->GetSafeHandle()) return nullptr;
    CFont* old = m_state.font;
    m_state.font = font;
    m_state.fontLog = font->Log();
    return old;
}

// Null is returned both for a refused bitmap and when none was selected before, so the result
// alone does not tell the two apart.
CBitmap* CDC::SelectObject(CBitmap* bitmap)
{
    // A bitmap sits in one device at a time; null takes the current one out.
    if (bitmap && (!bitmap->GetSafeHandle() || (bitmap->SelectedInto() && bitmap->SelectedInto() != this)))
        return nullptr;
    CBitmap* old = m_bitmap;
    // The old bitmap must be detached before the new one is attached. If both are the same bitmap,
    // the other order would leave it selected here but marked as free.
    if (old) old->SetSelectedInto(nullptr);
    m_bitmap = bitmap;
    if (bitmap) bitmap->SetSelectedInto(this);
    return old;
}

// Unlike the other overloads this returns the kind of region, not the object selected before.
int CDC::SelectObject(CRgn* region) { return SelectClipRgn(region); }

CGdiObject* CDC::SelectStockObject(int index)
{
    CGdiObject* obj = ZelStockObject(index);
    if (!obj) return nullptr;
    // The index range decides the cast: brushes, then pens, and whatever else exists is taken for
    // a font.
    if (index >= WHITE_BRUSH && index <= NULL_BRUSH) return SelectObject(static_cast<CBrush*>(obj));
    if (index >= WHITE_PEN && index <= NULL_PEN) return SelectObject(static_cast<CPen*>(obj));
    return SelectObject(static_cast<CFont*>(obj));
}

// Returns the level to hand to RestoreDC, counted from 1. The selected bitmap is not part of
// m_state, so saving and restoring leave it alone.
int CDC::SaveDC()
{
    m_saved.push_back(m_state);
    return static_cast<int>(m_saved.size());
}

int CDC::RestoreDC(int savedDC)
{
    // Negative numbers count back from the newest state: with three saved, -1 means level 3 and -3
    // means level 1, while -4 gives 0 and is refused below.
    int level = savedDC < 0 ? static_cast<int>(m_saved.size()) + 1 + savedDC : savedDC;
    if (level < 1 || level > static_cast<int>(m_saved.size())) return 0;
    m_state = m_saved[static_cast<size_t>(level) - 1];
    // The restored level goes as well as those above it, so a level can be restored once. The copy
    // has to come first, as this destroys the saved state.
    m_saved.resize(static_cast<size_t>(level) - 1);
    m_styleStep = 0;
    return 1;
}

COLORREF CDC::SetTextColor(COLORREF c)
{
    COLORREF old = m_state.textColor;
    // Keeps the three colour bytes and clears the top one.
    m_state.textColor = c & 0x00FFFFFFu;
    return old;
}

COLORREF CDC::SetBkColor(COLORREF c)
{
    COLORREF old = m_state.bkColor;
    m_state.bkColor = c & 0x00FFFFFFu;
    return old;
}

int CDC::SetBkMode(int mode)
{
    // 0 reports an unknown mode and leaves the current one unchanged; the next three setters do
    // the same.
    if (mode != OPAQUE && mode != TRANSPARENT) return 0;
    int old = m_state.bkMode;
    m_state.bkMode = mode;
    return old;
}

int CDC::SetROP2(int mode)
{
    if (mode < R2_BLACK || mode > R2_WHITE) return 0;
    int old = m_state.rop2;
    m_state.rop2 = mode;
    return old;
}

int CDC::SetPolyFillMode(int mode)
{
    if (mode != ALTERNATE && mode != WINDING) return 0;
    int old = m_state.fillMode;
    m_state.fillMode = mode;
    return old;
}

int CDC::SetArcDirection(int direction)
{
    if (direction != AD_COUNTERCLOCKWISE && direction != AD_CLOCKWISE) return 0;
    int old = m_state.arcDirection;
    m_state.arcDirection = direction;
    return old;
}

unsigned CDC::SetTextAlign(unsigned flags)
{
    unsigned old = m_state.textAlign;
    m_state.textAlign = flags;
    return old;
}

// Null removes clipping altogether, whereas an empty region keeps clipping on with nothing left to
// draw in.
int CDC::SelectClipRgn(const CRgn* region)
{
    if (!region) {
        m_state.hasClip = false;
        m_state.clip = QRegion();
        return m_bitmap ? SIMPLEREGION : NULLREGION;
    }
    m_state.hasClip = true;
    m_state.clip = region->Region();
    if (m_state.clip.isEmpty()) return NULLREGION;
    return m_state.clip.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

int CDC::GetClipBox(RECT* rect) const
{
    if (!rect) return RGN_ERROR;
    QRegion r = ZelDcRaster::Drawable(*this);
    // QRect's right() and bottom() name the last pixel inside, while a RECT ends one past it: a
    // width of 100 from 0 gives right() 99 and a RECT right of 100.
    QRect b = r.boundingRect();
    *rect = r.isEmpty() ? RECT{0, 0, 0, 0} : RECT{b.left(), b.top(), b.right() + 1, b.bottom() + 1};
    if (r.isEmpty()) return NULLREGION;
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Sizes come from the selected bitmap, else from the primary screen, else from a fixed 1920 by
// 1080, so the call also works in a program without a GUI application object.
int CDC::GetDeviceCaps(int index) const
{
    int width = 0, height = 0;
    if (m_bitmap) {
        width = m_bitmap->Width();
        height = m_bitmap->Height();
    } else if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) && QGuiApplication::primaryScreen()) {
        QSize s = QGuiApplication::primaryScreen()->size();
        width = s.width();
        height = s.height();
    } else {
        width = 1920;
        height = 1080;
    }
    switch (index) {
        case BITSPIXEL:
            return CompatibleBitsPerPixel();
        case PLANES:
            return 1;
        case HORZRES:
            return width;
        case VERTRES:
            return height;
        case LOGPIXELSX:
        case LOGPIXELSY:
            return 96;
        case HORZSIZE:
            // Millimetres at the fixed 96 dots per inch, rounded to nearest: 1920 pixels give 508,
            // and 1080 give 285.75, so 286.
            return static_cast<int>(width * 25.4 / 96 + 0.5);
        case VERTSIZE:
            return static_cast<int>(height * 25.4 / 96 + 0.5);
        default:
            return 0;
    }
}

int CDC::CompatibleBitsPerPixel() const
{
    return m_bitmap && m_bitmap->GetSafeHandle() ? m_bitmap->BitsPerPixel() : ZelGetScreenBitsPerPixel();
}

// Forgets the bitmap without calling back into it, unlike DeleteDC. A bitmap that is not the
// selected one changes nothing.
void CDC::BitmapGone(CBitmap* bitmap)
{
    if (m_bitmap == bitmap) m_bitmap = nullptr;
}

QImage CDC::Image() const { return ZelBitmapView(m_bitmap); }

// The image shares the bitmap's pixel memory and does not own it, so it must not be used after the
// bitmap is gone. Without a bitmap the image is null.
QImage ZelBitmapView(CBitmap* bitmap)
{
    if (!bitmap || !bitmap->GetSafeHandle()) return QImage();
    // Depths other than 16 and 24 are read as four bytes a pixel.
    QImage::Format f = bitmap->BitsPerPixel() == 16   ? QImage::Format_RGB555
                       : bitmap->BitsPerPixel() == 24 ? QImage::Format_BGR888
                                                      : QImage::Format_RGB32;
    return QImage(bitmap->Bits(), bitmap->Width(), bitmap->Height(), bitmap->WidthBytes(), f);
}

// A copy with its own memory, usable after the bitmap is gone. Going through GetPixelColor keeps
// it independent of the bitmap's depth.
QImage ZelBitmapToImage(const CBitmap* bitmap)
{
    if (!bitmap || !bitmap->GetSafeHandle()) return QImage();
    QImage out(bitmap->Width(), bitmap->Height(), QImage::Format_RGB888);
    for (int y = 0; y < bitmap->Height(); ++y) {
        // Rows are fetched one by one because QImage pads them to four bytes: 5 pixels take 15
        // bytes but the next row starts at 16.
        uchar* row = out.scanLine(y);
        for (int x = 0; x < bitmap->Width(); ++x) {
            COLORREF c = bitmap->GetPixelColor(x, y);
            row[3 * x] = static_cast<uchar>(GetRValue(c));
            row[3 * x + 1] = static_cast<uchar>(GetGValue(c));
            row[3 * x + 2] = static_cast<uchar>(GetBValue(c));
        }
    }
    return out;
}

int ZelSaveBitmapImage(const CBitmap* bitmap, const char* path, const char* format, int quality)
{
    QImage image = ZelBitmapToImage(bitmap);
    // The image is null when there is no bitmap or it has no handle.
    if (image.isNull() || !path || !format) return 0;
    // Encoded in memory, then written by the system's one replacement rule.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, QByteArray(format));
    writer.setQuality(quality);
    // An unknown format fails here, before the file at path is touched.
    if (!writer.write(image)) return 0;
    return zelsupport::write_file_atomically(path,
                                             std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())))
               ? 1
               : 0;
}
