/*
 * Tests printing and progress from end to end. The printer test writes a PDF through CPrinterDC
 * and checks it with Poppler's command-line tools, which must be installed. The progress tests
 * check the control's arithmetic, then let an index run over a made-up image drive the control
 * through its adapter.
 */
#include "zelcommon/tiled_image.h"
#include "zelwincommon/core_progress.h"
#include "zelwincommon/printer_dc.h"
#include "zelwincommon/progress.h"

#include <gtest/gtest.h>

#include "test_files.h"

#include "run_command.h"

#include <QImage>
#include <QPrinter>

#include <unistd.h>
#include <cstdio>
#include <string>

namespace {

using zel_test::temp_path;

}  // namespace

TEST(PrinterDC, PagesGoToAPdfThatPopplerReads)
{
    std::string pdf = temp_path("out.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    CPrinterDC dc(&printer, 100);
    // A4 is 210 x 297 mm, and 10 mm of margin on each side leaves 190 x 277.
    EXPECT_EQ(dc.GetDeviceCaps(HORZSIZE), 190);
    EXPECT_EQ(dc.GetDeviceCaps(VERTSIZE), 277);
    EXPECT_EQ(dc.GetDeviceCaps(HORZRES), 748);  // 190 mm at 100 per inch
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), 100);
    ASSERT_GT(dc.StartDoc("Zel print test"), 0);
    // Page 1: a black frame 2 units wide and a bitmap stretched into the middle.
    ASSERT_GT(dc.StartPage(), 0);
    CBitmap bm;
    bm.CreateBitmap(4, 3, 1, 32, nullptr);
    CDC src;
    src.CreateCompatibleDC(nullptr);
    src.SelectObject(&bm);
    src.PatBlt(0, 0, 4, 3, BLACKNESS);
    const int w = dc.GetDeviceCaps(HORZRES), h = dc.GetDeviceCaps(VERTRES);
    // The target runs from one quarter to three quarters of the page both ways, so it covers the
    // centre and leaves the corners white.
    EXPECT_EQ(dc.StretchBlt(w / 4, h / 4, w / 2, h / 2, &src, 0, 0, 4, 3, SRCCOPY), 1);
    CPen frame(PS_SOLID, 2, RGB(0, 0, 0));
    dc.SelectObject(&frame);
    dc.MoveTo(0, 0);
    dc.LineTo(w - 1, 0);
    ASSERT_GT(dc.EndPage(), 0);
    // An empty second page makes EndPage ask the printer for a new sheet, which the page count
    // below confirms.
    ASSERT_GT(dc.StartPage(), 0);
    ASSERT_GT(dc.EndPage(), 0);
    ASSERT_GT(dc.EndDoc(), 0);
    std::string info = run_command("pdfinfo '" + pdf + "'");
    EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
    EXPECT_NE(info.find("(A4)"), std::string::npos) << info;
    // The first page shows the stretched bitmap: dark in the middle, white near the corner.
    std::string png = temp_path("page");
    // pdftoppm adds the page number to the given prefix, hence the "-1.png" below.
    run_command("pdftoppm -r 20 -f 1 -l 1 -png '" + pdf + "' '" + png + "'");
    QImage page(QString::fromStdString(png + "-1.png"));
    ASSERT_FALSE(page.isNull());
    EXPECT_LT(qGray(page.pixel(page.width() / 2, page.height() / 2)), 64);
    // One eighth across and seven eighths down lies outside the stretched bitmap and far from the
    // line along the top edge.
    EXPECT_GT(qGray(page.pixel(page.width() / 8, page.height() * 7 / 8)), 200);
    std::remove(pdf.c_str());
    std::remove((png + "-1.png").c_str());
}

TEST(Progress, RangePositionAndStep)
{
    CProgressCtrl p;
    p.SetRange(0, 999);
    p.SetStep(1);
    // SetPos returns the position before the call, here the initial 0.
    EXPECT_EQ(p.SetPos(10), 0);
    EXPECT_EQ(p.GetPos(), 10);
    p.StepIt();
    EXPECT_EQ(p.GetPos(), 11);
    p.SetPos(5000);
    EXPECT_EQ(p.GetPos(), 999);
    p.SetStep(5);
    // 999 + 5 = 1004 lies above 999, so the position wraps to 0 and not to the remainder.
    p.StepIt();  // past the end: back to the start
    EXPECT_EQ(p.GetPos(), 0);
    p.SetPos(-4);
    EXPECT_EQ(p.GetPos(), 0);
    int lo, hi;
    p.GetRange(lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 999);
}

// Core work reports through the adapter: the index of a 700 x 500 image runs over its 3 x 2 blocks.
TEST(Progress, CoreWorkMovesTheControl)
{
    zel_test::TempDir dir;
    const std::string image = dir.file("blank.pp2");
    Cp_ppt_head h;
    ASSERT_EQ(h.alloc(0), 1);
    h.version = PPT_IMAGE_1995;
    h.nbands = 1;
    h.nbits = 8;
    h.dim_x = h.dim_y = 1;
    h.original_ncols = 700;
    h.original_nrows = 500;
    // 700 x 500 rounded up to whole blocks of 320 is 960 x 640, which makes 3 x 2 blocks.
    h.ncols = 960;
    h.nrows = 640;
    FILE* f = std::fopen(image.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(h.write(f), 1);
    // One band of 8 bits takes a byte per pixel, so the six blocks need 614400 bytes after
    // index_loc. Header bytes still buffered by stdio are written at fclose and do not shorten the
    // file.
    ASSERT_EQ(ftruncate(fileno(f), h.index_loc + 6 * 320 * 320), 0);  // blocks of 0, as holes
    std::fclose(f);
    h.release();

    CProgressCtrl bar;
    bar.SetRange(0, 100);
    // A range and position unlike the expected result show that the run sets both itself: six
    // blocks count from 0 to 5.
    bar.SetPos(50);
    ZelCtrlProgress adapter(&bar);
    ASSERT_EQ(ppt_create_index(image.c_str(), &adapter), 1);
    int lo, hi;
    bar.GetRange(lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 5);
    EXPECT_EQ(bar.GetPos(), 5);
    // An adapter without a control must let the same work succeed.
    ZelCtrlProgress none(nullptr);
    EXPECT_EQ(ppt_create_index(image.c_str(), &none), 1);
}
