// zel annot draw: the annotations of a vector file over a part of the image they belong to, as a
// picture (a white bitmap, the covered area's outline, the units in their layers' styles).
#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "annot_commands.h"
#include "option_values.h"
#include "zelcli/errors.h"
#include "zelcli/numbers.h"
#include "zelcli/options.h"
#include "zelwincommon/vector_annotations.h"

namespace {

using zelannot::kProgram;
using zelcli::quoted;

// Keeps both sides within int for the casts in draw and bounds the memory: at 32 bits a pixel,
// 16384 x 16384 takes 1 GiB.
constexpr long long kLargestSide = 16384;

// Texts need fonts, and fonts a GUI application: one on the offscreen platform unless the
// caller chose another.
std::unique_ptr<QGuiApplication> gui_application()
{
    // With an application already running, null tells the caller that there is nothing to own; Qt
    // allows one application object at a time.
    if (QCoreApplication::instance()) return nullptr;
    // Must be set before the application is constructed, since the platform is chosen there.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // QGuiApplication keeps references to argc and argv, so they are static to outlive this
    // function.
    static int argc = 1;
    static char name[] = "zel";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
}

// Splits at the first x: "200x100" gives 200 and 100. Text without an x fails, which also covers a
// --size that was not given and is still empty.
bool parse_size(const std::string& text, long long* width, long long* height)
{
    const size_t x = text.find('x');
    return x != std::string::npos && zelcli::parse_integer(text.substr(0, x), 1LL, kLargestSide, width) &&
           zelcli::parse_integer(text.substr(x + 1), 1LL, kLargestSide, height);
}

// Code 2 means the affine file here but something else when a layer file is sorted, so it is kept
// out of the shared reason().
std::string draw_reason(int code)
{
    return code == 2 ? "the affine parameters cannot be read" : zelannot::reason(code);
}

}  // namespace

namespace zelannot {

int draw(std::vector<std::string> args)
{
    std::string why;
    bool has_area = false;
    long long area[4] = {0, 0, 0, 0};
    // The limits are 2^30 - 1 either way, so the difference of two corners is at most 2147483646
    // and still fits a 32-bit int.
    const long long lo[4] = {-1073741823, -1073741823, -1073741823, -1073741823};
    const long long hi[4] = {1073741823, 1073741823, 1073741823, 1073741823};
    // The area has four values after one option name, so it is handled ahead of the option table.
    // It works on args itself, which is why draw takes its arguments by value; the four
    // positionals are counted afterwards.
    if (!zelopts::take_integers(&args, "--area", 4, lo, hi, "C0 R0 C1 R1, image columns and rows", &has_area, area,
                                &why))
        return zelcli::fail(kProgram, why, zelcli::kExitUsage);
    std::string size, picture;
    const std::vector<zelcli::Option> table = {
        zelcli::text("--size", "WxH", &size, "the picture's size in pixels"),
        zelcli::text("--picture", "OUT.png", &picture, "the picture to write"),
    };
    zelcli::Arguments a;
    why = zelcli::parse_arguments(args, table, "annot draw", &a);
    long long width = 0, height = 0;
    // Each check runs only while why is empty, so the first problem found is the one reported.
    if (why.empty() && a.positional.size() != 4) why = "draw needs VEC DATA VLD AFF";
    if (why.empty() && !has_area) why = "draw needs --area C0 R0 C1 R1";
    if (why.empty() && !parse_size(size, &width, &height))
        why = zelcli::bad_value("--size", size, "WxH, 1 ... " + std::to_string(kLargestSide) + " each");
    if (why.empty() && picture.empty()) why = "draw needs --picture OUT.png";
    if (!why.empty()) return zelcli::fail(kProgram, why, zelcli::kExitUsage);

    Cpp_image_bm_geometry geometry;
    geometry.bitmap_size = Cp_int2(static_cast<int>(width), static_cast<int>(height));
    const Cp_int2 corner_a(static_cast<int>(area[0]), static_cast<int>(area[1]));
    const Cp_int2 corner_b(static_cast<int>(area[2]), static_cast<int>(area[3]));
    // The scale depends on bitmap_size, which is therefore set first. An area such as 0 50 100 50,
    // whose rows are equal, is refused here as empty.
    if (geometry.pp_get_scale(&corner_a, &corner_b) != 1)
        return zelcli::fail(kProgram, "--area is empty", zelcli::kExitUsage);

    // Declared before the bitmap, device context and font so that it is destroyed after them; it
    // has to live as long as texts are drawn.
    const std::unique_ptr<QGuiApplication> gui = gui_application();
    CBitmap bitmap;
    CDC dc;
    // The bitmap is created without initial pixels, so the white fill below is what gives it a
    // defined background.
    if (!bitmap.CreateBitmap(static_cast<int>(width), static_cast<int>(height), 1, 32, nullptr) ||
        !dc.CreateCompatibleDC(nullptr))
        return zelcli::fail(kProgram, "out of memory", zelcli::kExitFailure);
    dc.SelectObject(&bitmap);
    dc.PatBlt(0, 0, static_cast<int>(width), static_cast<int>(height), WHITENESS);
    LOGFONT log{};
    std::strcpy(log.lfFaceName, "Noto Sans CJK JP");  // the texts are Japanese as often as not
    log.lfCharSet = SHIFTJIS_CHARSET;
    CFont font;
    font.CreateFontIndirect(&log);
    const std::vector<std::string>& p = a.positional;
    const int rc =
        pw_plot_vas_entities(p[0].c_str(), p[1].c_str(), p[2].c_str(), p[3].c_str(), &dc, &font, &geometry, nullptr);
    // Code 2 is about AFF; for the other codes the message names both VEC and DATA.
    const std::string files = rc == 2 ? quoted(p[3]) : quoted(p[0]) + " or " + quoted(p[1]);
    // Code 40 is let through so that the units that could be read still reach the picture. Other
    // failures stop here, before a picture is written.
    if (rc != 1 && rc != 40) return zelcli::fail(kProgram, files + ": " + draw_reason(rc), zelcli::kExitFailure);
    if (!ZelSaveBitmapImage(&bitmap, picture.c_str(), "PNG"))
        return zelcli::fail(kProgram, "cannot write " + quoted(picture), zelcli::kExitFailure);
    // What could be read is drawn; the picture is kept, and the failure reported.
    if (rc == 40) return zelcli::fail(kProgram, files + ": " + draw_reason(rc), zelcli::kExitFailure);
    return zelcli::kExitOk;
}

}  // namespace zelannot
