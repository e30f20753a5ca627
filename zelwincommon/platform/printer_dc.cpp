/*
 * Prints by drawing each page into a 24-bit bitmap, which the inherited drawing calls fill, and
 * scaling that bitmap onto the printer when the page ends. The order is StartDoc, then StartPage
 * and EndPage for each page, then EndDoc; a call out of turn returns 0. The painter exists only
 * while a document is open and so marks that state. The printer is borrowed and must outlive this
 * object.
 */
#include "zelwincommon/printer_dc.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPrinter>

namespace {

QRectF printable_mm(const QPrinter* p) { return p->pageLayout().paintRect(QPageLayout::Millimeter); }

// 190 mm at 100 dpi is 748.03, so 748 pixels. The lower bound of 1 keeps a bitmap from having no
// width or height.
int pixels(double mm, int dpi) { return std::max(1, static_cast<int>(std::lround(mm / 25.4 * dpi))); }

}  // namespace

CPrinterDC::CPrinterDC(QPrinter* printer, int dotsPerInch) : m_printer(printer)
{
    int native = printer ? printer->resolution() : 300;
    // The page bitmap grows with the square of the resolution, so a 1200 dpi printer is drawn at
    // 300 unless the caller asks for more.
    m_dpi = dotsPerInch > 0 ? dotsPerInch : std::min(native, 300);
    CreateCompatibleDC(nullptr);
}

CPrinterDC::~CPrinterDC()
{
    if (m_painter) AbortDoc();
}

int CPrinterDC::StartDoc(const char* name)
{
    if (!m_printer || m_painter) return 0;
    m_printer->setDocName(QString::fromUtf8(name ? name : ""));
    m_painter = new QPainter;
    if (!m_painter->begin(m_printer)) {
        delete m_painter;
        m_painter = nullptr;
        return 0;
    }
    m_pages = 0;
    return 1;
}

int CPrinterDC::StartPage()
{
    if (!m_painter || m_inPage) return 0;
    const QRectF mm = printable_mm(m_printer);
    // Takes the previous bitmap out of the DC before CreateBitmap replaces it.
    SelectObject(static_cast<CBitmap*>(nullptr));
    if (!m_page.CreateBitmap(pixels(mm.width(), m_dpi), pixels(mm.height(), m_dpi), 1, 24, nullptr)) return 0;
    SelectObject(&m_page);
    PatBlt(0, 0, m_page.Width(), m_page.Height(), WHITENESS);
    m_inPage = true;
    return 1;
}

int CPrinterDC::EndPage()
{
    if (!m_painter || !m_inPage) return 0;
    // begin() has already opened the first sheet, so a new one is asked for only from the second
    // page on.
    if (m_pages > 0 && !m_printer->newPage()) return 0;
    const QRect target = m_painter->viewport();
    m_painter->drawImage(QRectF(0, 0, target.width(), target.height()), ZelBitmapView(&m_page));
    ++m_pages;
    m_inPage = false;
    SelectObject(static_cast<CBitmap*>(nullptr));
    return 1;
}

int CPrinterDC::EndDoc()
{
    if (!m_painter) return 0;
    // A page left open is finished first, so its drawing is still printed.
    if (m_inPage) EndPage();
    bool ok = m_painter->end();
    delete m_painter;
    m_painter = nullptr;
    return ok ? 1 : 0;
}

int CPrinterDC::AbortDoc()
{
    if (!m_painter) return 0;
    // The job is cancelled before the painter ends, since ending it first would complete the
    // document.
    m_printer->abort();
    m_painter->end();
    delete m_painter;
    m_painter = nullptr;
    m_inPage = false;
    SelectObject(static_cast<CBitmap*>(nullptr));
    return 1;
}

int CPrinterDC::GetDeviceCaps(int index) const
{
    if (!m_printer) return CDC::GetDeviceCaps(index);
    const QRectF mm = printable_mm(m_printer);
    switch (index) {
        case HORZRES:
            return pixels(mm.width(), m_dpi);
        case VERTRES:
            return pixels(mm.height(), m_dpi);
        case HORZSIZE:
            return static_cast<int>(std::lround(mm.width()));
        case VERTSIZE:
            return static_cast<int>(std::lround(mm.height()));
        case LOGPIXELSX:
        case LOGPIXELSY:
            return m_dpi;
        case BITSPIXEL:
            return 24;
        case PLANES:
            return 1;
        default:
            return 0;
    }
}
