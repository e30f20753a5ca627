// zel camera: a camera file shown as text lines and written from them.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "cli.h"
#include "ppf_cli.h"
#include "zelcli/toolkit.h"
#include "zelcommon/project_files.h"

namespace {

// Shows a camera file as keyword lines, or builds one from such lines. run picks the action by its
// first word and the number of arguments. write passes its input to apply_line one line at a time,
// which fills a single cleared record; the record goes to disk only after the last line was
// accepted, so a bad line leaves the camera file untouched. show prints the same keywords with
// their fields in the same order, so its output can serve as input for write.
const char kProgram[] = "zel camera";
const char kUsage[] =
    "usage: zel camera show FILE          the camera as lines\n"
    "       zel camera write FILE [TEXT]  the camera of those lines (standard input without TEXT)\n"
    "\n"
    "lines: name N | focal F | flag I | mark ID X Y (as many as there are marks, at most 24)\n"
    "       | ref ID X Y | coefficients A B C D; what is not given keeps its cleared value.\n"
    "The name is stored in code page 932, as zel ppf and the family's programs read it.\n";

int failed(const std::string& file, int code, const std::string& detail = {})
{
    return zelppf::failed(kProgram, file, code, -1, detail);
}

std::string number(double v) { return zelppf::number_text(v); }

std::string point(const Cp_dbl2& p) { return std::to_string(p.id) + " " + number(p.x) + " " + number(p.y); }

int show(const std::string& path)
{
    _orvane_camera_information_ c;
    ClearCameraInfo(&c);
    if (int rc = ReadCameraInfo(path.c_str(), &c); rc != ZEL_OK) return failed(path, rc);
    std::printf("name %s\n", zelppf::text_of_field(c.name, sizeof c.name).c_str());
    std::printf("focal %s\nflag %d\n", number(c.focal_length).c_str(), c.flag);
    for (int i = 0; i < c.mark_count; ++i) std::printf("mark %s\n", point(c.marks[i]).c_str());
    std::printf("ref %s\n", point(c.ref_point).c_str());
    std::printf("coefficients %s %s %s %s\n", number(c.coefficients[0]).c_str(), number(c.coefficients[1]).c_str(),
                number(c.coefficients[2]).c_str(), number(c.coefficients[3]).c_str());
    return zelcli::kExitOk;
}

// The word count must match exactly, so both a missing and a surplus word refuse the line. On
// false, out may already hold some of the values; write drops the whole record then.
bool numbers(const std::vector<std::string>& words, size_t first, double* out, size_t n)
{
    if (words.size() != first + n) return false;
    for (size_t i = 0; i < n; ++i)
        if (!zelcli::parse_number(words[first + i], &out[i])) return false;
    return true;
}

// w[0] is the keyword, so the id is w[1] and the coordinates start at w[2]. *p is assigned only
// once everything has parsed.
bool parse_point(const std::vector<std::string>& w, Cp_dbl2* p)
{
    double xy[2];
    int id;
    if (w.size() != 4 || !zelcli::parse_integer(w[1], INT32_MIN, INT32_MAX, &id) || !numbers(w, 2, xy, 2)) return false;
    *p = Cp_dbl2(id, xy[0], xy[1]);
    return true;
}

// One line into the record: "" or the reason it was refused.
std::string apply_line(const std::string& line, _orvane_camera_information_* c, int* marks)
{
    std::istringstream in(line);
    std::vector<std::string> w{std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
    // A blank line is accepted and changes nothing.
    if (w.empty()) return "";
    const std::string& key = w[0];
    if (key == "name") {
        // The name is cut from the raw line, not from the split words, so spaces inside it
        // survive: "name  Wide  A" gives "Wide  A". The first "name" found is the keyword itself,
        // since it is the first word.
        std::string name = line.substr(line.find("name") + 4);
        name.erase(0, name.find_first_not_of(" \t"));
        // Drops the carriage return of a CRLF line too. If the name is empty by now, npos + 1
        // wraps to 0 and erase(0) is harmless.
        name.erase(name.find_last_not_of(" \t\r") + 1);
        return zelppf::field_of_text(name, c->name, sizeof c->name);
    }
    if (key == "focal") return numbers(w, 1, &c->focal_length, 1) ? "" : "focal F";
    if (key == "flag")
        return w.size() == 2 && zelcli::parse_integer(w[1], INT32_MIN, INT32_MAX, &c->flag) ? "" : "flag I";
    if (key == "mark") {
        // Tested before the increment below, so a refused mark never indexes past the array. A
        // repeated mark line appends, while a repeat of another keyword replaces the earlier
        // value.
        if (*marks >= ZEL_CAMERA_MAX_MARKS) return "at most 24 marks";
        return parse_point(w, &c->marks[(*marks)++]) ? "" : "mark ID X Y";
    }
    if (key == "ref") return parse_point(w, &c->ref_point) ? "" : "ref ID X Y";
    if (key == "coefficients") return numbers(w, 1, c->coefficients, 4) ? "" : "coefficients A B C D";
    return "unknown line";
}

int write(const std::string& path, const std::string* text_path)
{
    std::string text;
    if (text_path) {
        // Binary mode keeps carriage returns; splitting into words and trimming the name remove
        // them later.
        FILE* f = std::fopen(text_path->c_str(), "rb");
        if (!f) return failed(*text_path, ZEL_CANNOT_OPEN);
        char buf[4096];
        size_t got;
        while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, got);
        std::fclose(f);
    } else {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    }
    _orvane_camera_information_ c;
    ClearCameraInfo(&c);
    int marks = 0;
    std::istringstream lines(text);
    std::string line;
    // Blank lines are counted as well, so the number in a message is the line's place in the
    // input, starting at 1.
    for (int number = 1; std::getline(lines, line); ++number) {
        std::string why = apply_line(line, &c, &marks);
        if (!why.empty())
            return zelcli::fail(kProgram, "line " + std::to_string(number) + ": " + why + ": " + zelcli::quoted(line),
                                1);
    }
    // Without a mark line the count stays as ClearCameraInfo left it.
    if (marks > 0) c.mark_count = marks;
    int rc = WriteCameraInfo(path.c_str(), &c);
    return rc == ZEL_OK ? zelcli::kExitOk : failed(path, rc);
}

int run(int argc, char** argv)
{
    std::vector<std::string> args = zelcli::args_of(argc, argv);
    if (zelcli::asks_for_help(args)) {
        std::fputs(kUsage, stdout);
        return zelcli::kExitOk;
    }
    if (args.size() == 2 && args[0] == "show") return show(args[1]);
    // The pointer into args stays valid because args outlives the call; null selects standard
    // input.
    if ((args.size() == 2 || args.size() == 3) && args[0] == "write")
        return write(args[1], args.size() == 3 ? &args[2] : nullptr);
    return zelcli::fail(kProgram, "usage: zel camera show|write FILE [TEXT] (see 'zel camera --help')",
                        zelcli::kExitUsage);
}

}  // namespace

// Registration runs as the initialiser of a static, with no explicit call.
ZEL_SUBCOMMAND(camera, "camera", "camera files: show, write from text lines", run);
