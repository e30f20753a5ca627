#pragma once
// A device context over a printer (a real printer or a PDF file, as QPrinter is set up).
// Each page is drawn into a page bitmap at the given resolution with the pixel rules of
// every device context, and handed to the printer when the page ends.

#include "zelwincommon/gdi.h"

class QPainter;
class QPrinter;

class ZELWINCOMMON_API CPrinterDC : public CDC {
public:
    // The printer stays the caller's. dotsPerInch 0: the printer's resolution, at most 300.
    explicit CPrinterDC(QPrinter* printer, int dotsPerInch = 0);
    ~CPrinterDC() override;

    // Positive on success, 0 (or less) on failure, as the Windows calls answer.
    int StartDoc(const char* name);
    int StartPage();
    int EndPage();
    int EndDoc();
    int AbortDoc();
    // HORZRES / VERTRES: the printable area in page-bitmap pixels; HORZSIZE / VERTSIZE in
    // millimetres; LOGPIXELSX / Y the resolution.
    int GetDeviceCaps(int index) const override;

private:
    QPrinter* m_printer;
    int m_dpi;
    QPainter* m_painter = nullptr;
    CBitmap m_page;
    int m_pages = 0;
    bool m_inPage = false;
};
