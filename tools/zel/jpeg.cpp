// zel jpeg: a picture file (PPM, PGM or BMP) saved as a JPEG through the core library's export.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli.h"
#include "jpeg_input.h"
#include "whole_file.h"
#include "zelcommon/jpeg.h"

namespace {

const char kProgram[] = "zel jpeg";
// The side-length message in run_jpeg spells this number out as text, so a change here has to be
// made there too.
constexpr int kJpegMaxSide = 65500;

const char kUsage[] =
    "usage: zel jpeg IN OUT.jpg [--depth 16|24|32]\n"
    "\n"
    "Reads IN, a binary PPM (P6), a binary PGM (P5, grey) or an uncompressed BMP (24 or 32 bits,\n"
    "rows bottom-up or top-down), into a screen bitmap of the depth given (default 24; 16 keeps\n"
    "5 bits a channel) and saves it as OUT.jpg: baseline JPEG, three components, no chroma\n"
    "subsampling, quality 100. OUT.jpg is replaced only when the new file is complete.\n"
    "\n"
    "options:\n";

// The validator captures the caller's pointer, so *depth must outlive the returned Option. It
// returns an empty string to accept a value and a message to refuse it. Since only three literal
// strings reach std::stoll, the conversion cannot throw, and a refused value leaves *depth as it
// was.
zelcli::Option depth_option(long long* depth)
{
    return {"--depth", zelcli::Kind::Value,
            [depth](const std::string& v) {
                if (v == "16" || v == "24" || v == "32") {
                    *depth = std::stoll(v);
                    return std::string();
                }
                return zelcli::bad_value("--depth", v, "16, 24 or 32");
            },
            "16|24|32", "bits per pixel of the screen bitmap (default 24)"};
}

int run_jpeg(int argc, char** argv)
{
    long long depth = 24;
    const std::vector<zelcli::Option> options = {depth_option(&depth)};
    const std::vector<std::string> args = zelcli::args_of(argc, argv);
    if (zelcli::asks_for_help(args)) {
        std::fputs(kUsage, stdout);
        zelcli::print_options(stdout, options);
        return zelcli::kExitOk;
    }
    zelcli::Arguments a;
    std::string why = zelcli::parse_arguments(args, options, "jpeg", &a);
    // The count is looked at only when parsing succeeded, so a parse error keeps its own, more
    // exact message.
    if (why.empty() && a.positional.size() != 2) why = "expected IN and OUT.jpg";
    if (!why.empty()) return zelcli::fail(kProgram, why + " (see 'zel jpeg --help')", zelcli::kExitUsage);
    const std::string& in = a.positional[0];
    const std::string& out = a.positional[1];

    std::vector<uint8_t> bytes;
    // Cleared first so that a value left by an earlier call cannot be reported as the cause; if
    // errno is still 0 after a failure, the message ends at the file name.
    errno = 0;
    if (zelfiles::read_whole_file(in, &bytes) != 1)
        return zelcli::fail(
            kProgram, "cannot read " + zelcli::quoted(in) + (errno ? std::string(": ") + std::strerror(errno) : ""),
            zelcli::kExitFailure);
    CBitmap bitmap;
    zeljpeg::LoadedPicture picture;
    why = zeljpeg::decode_picture(bytes.data(), bytes.size(), static_cast<int>(depth), &bitmap, &picture);
    if (!why.empty()) return zelcli::fail(kProgram, zelcli::quoted(in) + ": " + why, zelcli::kExitFailure);
    bytes = {};

    // The decoder accepts larger sides than a JPEG can hold, so the limit is applied here, before
    // the JPEG buffer is made. A 65501 x 1 PGM decodes without complaint and is refused at this
    // point.
    if (picture.width > kJpegMaxSide || picture.height > kJpegMaxSide)
        return zelcli::fail(kProgram,
                            zelcli::quoted(in) + " is " + std::to_string(picture.width) + " x " +
                                std::to_string(picture.height) + " pixels; a JPEG holds at most 65500 a side",
                            zelcli::kExitFailure);
    CJpegImage image(bitmap);
    // Oversized pictures have already been turned away, so a missing buffer is reported as a lack
    // of memory.
    if (!image.m_pBuffer) return zelcli::fail(kProgram, "out of memory", zelcli::kExitFailure);
    errno = 0;
    if (!image.sSaveAsJpg(out.c_str())) {
        std::string reason = "cannot write " + zelcli::quoted(out);
        if (errno) reason += std::string(": ") + std::strerror(errno);
        return zelcli::fail(kProgram, reason, zelcli::kExitFailure);
    }
    std::printf("zel jpeg: %s (%s, %d x %d) -> %s (depth %lld)\n", in.c_str(), picture.format, picture.width,
                picture.height, out.c_str(), depth);
    return zelcli::kExitOk;
}

}  // namespace

// main hands run_jpeg its arguments shifted by one, so argv[0] is the word "jpeg" and not the
// program.
ZEL_SUBCOMMAND(jpeg, "jpeg", "save a PPM, PGM or BMP picture as a JPEG (baseline, 4:4:4, quality 100)", run_jpeg);
