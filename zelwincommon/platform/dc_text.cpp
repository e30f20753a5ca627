// Text output through QPainter into a mask, with GDI's alignment and background rules.
#include <cmath>
#include <cstring>

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QTransform>

#include "platform/dc_raster.h"

namespace {

using R = ZelDcRaster;

// Fonts need a GUI application object (also in batch runs, on the offscreen platform).
bool fonts_available() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

// Both TextOut and GetTextExtent take their font from here, so measured extents and drawn glyphs
// agree. A zero height becomes 16 pixels and an empty face name falls back to DejaVu Sans.
QFont font_of(const LOGFONT& lf)
{
    QFont f(lf.lfFaceName[0] ? QString::fromUtf8(lf.lfFaceName) : QStringLiteral("DejaVu Sans"));
    f.setStyleStrategy(QFont::NoAntialias);
    int h = std::abs(lf.lfHeight);
    if (h == 0) h = 16;
    f.setPixelSize(h);
    if (lf.lfHeight > 0) {
        // A positive height is the cell height (ascent + descent), not the character height.
        QFontMetrics fm(f);
        // Scales by the ratio of wanted to measured height: h = 16 with a measured cell of 19
        // gives 256 / 19 = 13.47, so 13 pixels.
        if (fm.height() > 0)
            f.setPixelSize(std::max(1, static_cast<int>(std::lround(static_cast<double>(h) * h / fm.height()))));
    }
    if (lf.lfWidth > 0) {
        QFontMetrics fm(f);
        int avg = fm.averageCharWidth();
        // Stretch is a percentage of the font's natural average width: lfWidth 7 against an
        // average of 8 gives 87.5, rounded to 88.
        if (avg > 0) f.setStretch(std::clamp(static_cast<int>(std::lround(100.0 * lf.lfWidth / avg)), 1, 4000));
    }
    if (lf.lfWeight > 0) f.setWeight(static_cast<QFont::Weight>(std::clamp(static_cast<int>(lf.lfWeight), 1, 1000)));
    f.setItalic(lf.lfItalic != 0);
    f.setUnderline(lf.lfUnderline != 0);
    f.setStrikeOut(lf.lfStrikeOut != 0);
    return f;
}

}  // namespace

int CDC::TextOut(int x, int y, const char* text, int length)
{
    if (!m_bitmap || !text || length < 0 || !fonts_available()) return 0;
    const QString s = QString::fromUtf8(text, length);
    const QFont font = font_of(m_state.fontLog);
    const QFontMetrics fm(font);
    const int w = fm.horizontalAdvance(s), h = fm.height();
    const unsigned align = m_state.textAlign;
    double left = 0, top = 0;  // of the text cell, relative to the reference point before rotation
    // The TA_CENTER bits include the TA_RIGHT bit, so the full value has to be tested first;
    // TA_BASELINE and TA_BOTTOM are related in the same way.
    if ((align & TA_CENTER) == TA_CENTER)
        left = -w / 2.0;
    else if (align & TA_RIGHT)
        left = -w;
    if ((align & TA_BASELINE) == TA_BASELINE)
        top = -fm.ascent();
    else if (align & TA_BOTTOM)
        top = -h;
    QTransform t;
    t.translate(x, y);
    // lfEscapement counts tenths of a degree, and QTransform turns clockwise with y pointing down,
    // hence the minus sign: 900 becomes -90 degrees.
    t.rotate(-m_state.fontLog.lfEscapement / 10.0);  // escapement turns counterclockwise
    const QRectF cell(left, top, w, h);
    QRect box = t.mapRect(cell).toAlignedRect();
    CBitmap* bm = m_bitmap;
    // The margin of two pixels leaves room for glyphs that overhang their cell, and the
    // intersection keeps the mask no larger than the bitmap.
    QRect area = box.adjusted(-2, -2, 2, 2).intersected(QRect(0, 0, bm->Width(), bm->Height()));
    // Text wholly outside the bitmap still counts as success.
    if (area.isEmpty()) return 1;
    QImage mask(area.size(), QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.translate(-area.left(), -area.top());
        // Combined in front of the translation: points are first rotated about the reference
        // point, then shifted into mask coordinates.
        p.setTransform(t, true);
        if (m_state.bkMode == OPAQUE) p.fillRect(cell, QColor(0, 0, 0, 128));
        p.setFont(font);
        p.setPen(QColor(0, 0, 0, 255));
        // drawText expects the baseline, so the ascent is added to the cell's top; with
        // TA_BASELINE the two cancel to 0.
        p.drawText(QPointF(left, top + fm.ascent()), s);
    }
    ZelDcRaster::ApplyMask(*this, mask, area.topLeft(), m_state.textColor, m_state.bkColor, m_state.bkMode == OPAQUE,
                           R2_COPYPEN);
    return 1;
}

int CDC::TextOut(int x, int y, const char* text)
{
    return text ? TextOut(x, y, text, static_cast<int>(std::strlen(text))) : 0;
}

CSize CDC::GetTextExtent(const char* text, int length) const
{
    if (!text || length < 0 || !fonts_available()) return CSize(0, 0);
    const QFontMetrics fm(font_of(m_state.fontLog));
    return CSize(fm.horizontalAdvance(QString::fromUtf8(text, length)), fm.height());
}
