/*
 * Prints one bitmap on a single page, as large as the margins allow in its own proportions,
 * centred and with a black frame. Arguments, room on the page and the bitmap's selection are
 * checked before the document starts, so those failures print nothing. After that a page that
 * cannot start or end aborts the document.
 */
#include "raster/bitmap_selection.h"
#include "zelwincommon/printer_dc.h"
#include "zelwincommon/raster_plot.h"

using zelwin::internal::BitmapSelection;

namespace {

struct PagePlacement {
    int x, y, width, height;
};

// The largest rectangle of the bitmap's aspect within the margins, centred, in page pixels;
// width 0 when the margins leave no room.
PagePlacement place_on_page(const CDC* printer, const CBitmap* bitmap, int margin_mm)
{
    const int page_w_mm = printer->GetDeviceCaps(HORZSIZE);
    const int page_h_mm = printer->GetDeviceCaps(VERTSIZE);
    const int page_w_px = printer->GetDeviceCaps(HORZRES);
    const int page_h_px = printer->GetDeviceCaps(VERTRES);
    const double usable_w = page_w_mm - 2.0 * margin_mm;
    const double usable_h = page_h_mm - 2.0 * margin_mm;
    if (page_w_mm <= 0 || page_h_mm <= 0 || usable_w <= 0 || usable_h <= 0) return {0, 0, 0, 0};
    const double aspect = static_cast<double>(bitmap->Height()) / bitmap->Width();
    int width_mm = 0;
    int height_mm = 0;
    // A bitmap taller in proportion than the usable space is limited by height, any other by
    // width. Sizes are cut to whole millimetres: 640 x 480 in 190 x 277 mm gives 190 wide and 0.75
    // * 190 = 142.5, so 142 high.
    if (aspect > usable_h / usable_w) {
        height_mm = static_cast<int>(usable_h);
        width_mm = static_cast<int>(usable_h / aspect);
    } else {
        width_mm = static_cast<int>(usable_w);
        height_mm = static_cast<int>(aspect * usable_w);
    }
    // Each axis has its own resolution, which keeps the proportions on devices whose pixels are
    // not square.
    const double px_per_mm_x = static_cast<double>(page_w_px) / page_w_mm;
    const double px_per_mm_y = static_cast<double>(page_h_px) / page_h_mm;
    const int width = static_cast<int>(px_per_mm_x * width_mm);
    const int height = static_cast<int>(px_per_mm_y * height_mm);
    return {page_w_px / 2 - width / 2, page_h_px / 2 - height / 2, width, height};
}

void draw_frame(CDC* printer, const PagePlacement& p)
{
    CPen pen(PS_SOLID, 2, RGB(0, 0, 0));
    CPen* old_pen = printer->SelectObject(&pen);
    const int old_mode = printer->SetBkMode(TRANSPARENT);
    // x + width is one past the image, so the frame's right and bottom lines are drawn one pixel
    // back.
    const int right = p.x + p.width - 1;
    const int bottom = p.y + p.height - 1;
    printer->MoveTo(p.x, p.y);
    printer->LineTo(right, p.y);
    printer->LineTo(right, bottom);
    printer->LineTo(p.x, bottom);
    printer->LineTo(p.x, p.y);
    printer->SetBkMode(old_mode);
    // The pen is local and must be out of the DC before it is destroyed.
    printer->SelectObject(old_pen);
}

}  // namespace

short sPrintGamenBitmap_PW(CDC* printer, CDC* source, CBitmap* bitmap, int margin_mm)
{
    // The cast gives null both for a null pointer and for a DC that is not a printer's.
    auto* page = dynamic_cast<CPrinterDC*>(printer);
    if (!page || !source || !bitmap || bitmap->Width() <= 0 || bitmap->Height() <= 0) return 0;
    const PagePlacement placement = place_on_page(page, bitmap, margin_mm);
    if (placement.width <= 0 || placement.height <= 0) return 0;
    BitmapSelection selection(source, bitmap);
    if (!selection.ok()) return 0;
    if (page->StartDoc(nullptr) <= 0) return 0;
    if (page->StartPage() <= 0) {
        page->AbortDoc();
        return 0;
    }
    page->StretchBlt(placement.x, placement.y, placement.width, placement.height, source, 0, 0, bitmap->Width(),
                     bitmap->Height(), SRCCOPY);
    draw_frame(page, placement);
    if (page->EndPage() <= 0) {
        page->AbortDoc();
        return 0;
    }
    return page->EndDoc() > 0 ? 1 : 0;
}
