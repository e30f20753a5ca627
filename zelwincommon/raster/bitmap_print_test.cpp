/*
 * Prints red bitmaps to PDF files and measures the result as Poppler draws it. print_red_bitmap
 * sets up an A4 page, calls the print function and returns its result with the file's path; the
 * tests render that file to a PNG and printed_box finds the extent of the ink, which is compared
 * in millimetres. This needs pdfinfo and pdftoppm on the machine. The failure cases look at the
 * return value alone.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPrinter>
#include <string>

#include "platform/qt_test_environment.h"
#include "run_command.h"
#include "test_files.h"
#include "zelwincommon/printer_dc.h"
#include "zelwincommon/raster_plot.h"

namespace {

const testing::Environment* const kQt = internal::add_qt_test_environment(false);

struct Box {
    // The box starts inside out, so the first matching pixel sets all four sides; right stays
    // below left when nothing matches.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};

// The bounding box of what is printed (the red bitmap and its black frame) on a rendered page.
Box printed_box(const QImage& page)
{
    Box b;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QRgb c = page.pixel(x, y);
            // Red and black are both low in green and blue, while white paper is high in both, so
            // one test finds image and frame.
            if (qGreen(c) < 128 && qBlue(c) < 128) {
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x);
                b.top = std::min(b.top, y);
                b.bottom = std::max(b.bottom, y);
            }
        }
    return b;
}

struct Printed {
    short result;
    std::string pdf;
};

Printed print_red_bitmap(int width, int height, int margin_mm, const std::string& name)
{
    const std::string pdf = zel_test::temp_path(name + ".pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    printer.setPageSize(QPageSize(QPageSize::A4));
    // Full-page mode without printer margins leaves margin_mm as the only margin in the
    // measurements.
    printer.setFullPage(true);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    CPrinterDC page(&printer, 100);
    CBitmap bm;
    bm.CreateBitmap(width, height, 1, 32, nullptr);
    CDC source;
    source.CreateCompatibleDC(nullptr);
    source.SelectObject(&bm);
    source.FillSolidRect(0, 0, width, height, RGB(255, 0, 0));
    // The print function selects the bitmap into source itself, so it is taken out first.
    source.SelectObject(static_cast<CBitmap*>(nullptr));
    return {sPrintGamenBitmap_PW(&page, &source, &bm, margin_mm), pdf};
}

TEST(BitmapPrint, FillsTheUsableWidthCentredAsPopplerRendersIt)
{
    // 640 x 480 on a 210 x 297 mm page with margins of 10 mm: 190 mm wide, 142 mm high.
    const Printed p = print_red_bitmap(640, 480, 10, "wide");
    ASSERT_EQ(p.result, 1);
    const std::string info = run_command("pdfinfo '" + p.pdf + "'");
    // The match depends on the column spacing of pdfinfo's output.
    EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
    const std::string png = zel_test::temp_path("wide_page");
    run_command("pdftoppm -r 127 -singlefile -png '" + p.pdf + "' '" + png + "'");  // 5 pixels a millimetre
    QImage page(QString::fromStdString(png + ".png"));
    ASSERT_FALSE(page.isNull());
    const Box b = printed_box(page);
    const double mm = 127 / 25.4;
    EXPECT_NEAR((b.right - b.left + 1) / mm, 190, 1.0);
    EXPECT_NEAR((b.bottom - b.top + 1) / mm, 142, 1.0);
    // The centre of an A4 page is at 210 / 2 = 105 and 297 / 2 = 148.5 mm.
    EXPECT_NEAR((b.left + b.right) / 2.0 / mm, 105, 1.0);
    EXPECT_NEAR((b.top + b.bottom) / 2.0 / mm, 148.5, 1.0);
}

TEST(BitmapPrint, TallBitmapFillsTheUsableHeight)
{
    // Margins of 20 mm leave 170 x 257 mm. The bitmap is four times as high as wide, so height is
    // the limit and the width is 257 / 4 = 64.25, cut to 64.
    const Printed p = print_red_bitmap(100, 400, 20, "tall");  // 257 mm high, 64 mm wide
    ASSERT_EQ(p.result, 1);
    const std::string png = zel_test::temp_path("tall_page");
    run_command("pdftoppm -r 127 -singlefile -png '" + p.pdf + "' '" + png + "'");
    QImage page(QString::fromStdString(png + ".png"));
    ASSERT_FALSE(page.isNull());
    const Box b = printed_box(page);
    const double mm = 127 / 25.4;
    EXPECT_NEAR((b.bottom - b.top + 1) / mm, 257, 1.0);
    EXPECT_NEAR((b.right - b.left + 1) / mm, 64, 1.0);
}

TEST(BitmapPrint, FailuresAreReported)
{
    // 210 - 2 * 150 is negative, so the placement comes back empty before a document is started.
    EXPECT_EQ(print_red_bitmap(640, 480, 150, "no_room").result, 0);  // the margins leave nothing
    CDC plain;
    plain.CreateCompatibleDC(nullptr);
    CBitmap bm;
    bm.CreateBitmap(4, 4, 1, 32, nullptr);
    CDC source;
    source.CreateCompatibleDC(nullptr);
    EXPECT_EQ(sPrintGamenBitmap_PW(&plain, &source, &bm, 10), 0);  // not a printer
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // The other arguments are usable here, so the 0 has to come from StartDoc.
    printer.setOutputFileName("/nonexistent-dir/out.pdf");  // the document cannot start
    CPrinterDC page(&printer, 100);
    EXPECT_EQ(sPrintGamenBitmap_PW(&page, &source, &bm, 10), 0);
}

}  // namespace
