/*
 * Turns library codes, coordinates and name fields into the text the commands show, and typed text
 * back into values and field bytes. Both directions agree: "-" stands for an unset coordinate, and
 * names are UTF-8 outside and code page 932 inside. Record lines are read one at a time and handed
 * to a callback, whose first refusal ends the reading. Failures of a file or a line go out as one
 * message through zelcli::fail, with its exit status as the result.
 */
#include "ppf_cli.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "ppf_codec.h"
#include "zelcli/toolkit.h"
#include "zelcommon/language.h"
#include "zelcommon/value_types.h"

namespace zelppf {

int failed(const char* program, const std::string& file, int code, long long offset, const std::string& detail)
{
    char text[ZEL_ERROR_MSG_SIZE] = "";
    zel_error_msg(code, text);
    std::string why = zelcli::quoted(file) + ": ";
    // A negative offset means that no place in the file is known, and the message leaves it out.
    if (offset >= 0) why += "offset " + std::to_string(offset) + ": ";
    why += std::to_string(code) + " " + text;
    if (!detail.empty()) why += " (" + zelcli::bounded(detail) + ")";
    return zelcli::fail(program, why, zelcli::kExitFailure);
}

std::string number_text(double v, bool unset_dash)
{
    if (unset_dash && !zel_is_present(v)) return "-";
    char buf[64];
    // to_chars without a format gives the shortest text that reads back exactly, whatever the
    // locale. It writes no NUL, so the length comes from r.ptr.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

bool parse_coordinate(std::string_view text, double* value)
{
    if (text == "-") return *value = ZEL_UNSET, true;
    return zelcli::parse_number(text, value);
}

bool take_values(std::vector<std::string>& args, const std::string& name, size_t n, std::vector<std::string>* values,
                 std::string* why)
{
    // Takes the first occurrence only. With args F --weights 0 0 1 and n = 3, i is 1 and 5 - 1 - 1
    // = 3 words follow; they go to values and args is left with F.
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] != name) continue;
        if (args.size() - i - 1 < n) {
            *why = "option " + name + " needs " + std::to_string(n) + " values";
            // True here too, with args unchanged: the caller must look at why before using values.
            return true;
        }
        values->assign(args.begin() + static_cast<long>(i) + 1, args.begin() + static_cast<long>(i + 1 + n));
        args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i + 1 + n));
        return true;
    }
    return false;
}

std::string field_of_text(std::string_view text, char* field, size_t size)
{
    std::string bytes;
    if (!cp932_of_utf8(std::string(text), &bytes)) return "a text of code page 932 characters (as UTF-8)";
    // The size is measured after conversion: 東京 is 6 bytes in UTF-8 but 4 in code page 932. The
    // field is not touched until both checks have passed.
    if (bytes.size() > size) return "a text of at most " + std::to_string(size) + " bytes in code page 932";
    std::memset(field, 0, size);
    std::memcpy(field, bytes.data(), bytes.size());
    return "";
}

std::string text_of_field(const char* field, size_t size)
{
    // A text that fills its field has no NUL, so the search is bounded by size.
    const std::string bytes(field, ::strnlen(field, size));
    std::string utf8;
    return utf8_of_cp932(bytes, &utf8) ? utf8 : bytes;
}

bool missing_file(const std::string& path)
{
    struct stat st;
    // lstat does not follow links, so a link whose target is gone still counts as present. Errors
    // other than ENOENT also give false.
    return ::lstat(path.c_str(), &st) != 0 && errno == ENOENT;
}

int each_record_line(const char* program, const std::string* path,
                     const std::function<std::string(const std::vector<std::string_view>&)>& take)
{
    FILE* in = path ? std::fopen(path->c_str(), "rb") : stdin;
    if (!in) return failed(program, *path, 42);
    int status = zelcli::kExitOk;
    {
        // The inner block ends the reader's life before the file it reads from is closed.
        zelcli::LineReader lines(in);
        std::string_view line;
        // The first refused line stops the loop; whatever take did with earlier lines stands, so a
        // caller that needs all or nothing must collect first and store after.
        while (status == zelcli::kExitOk && lines.next(&line)) {
            if (zelcli::is_blank_or_comment(line)) continue;
            const std::string why = take(zelcli::split_fields(line));
            if (!why.empty())
                status = zelcli::fail(program,
                                      (path ? zelcli::quoted(*path) + ": " : std::string()) + "line " +
                                          std::to_string(lines.number()) + ": " + why + ": " + zelcli::quoted(line),
                                      zelcli::kExitFailure);
        }
        if (status == zelcli::kExitOk && lines.failed()) status = failed(program, path ? *path : "-", 40);
    }
    // Standard input was not opened here, so it is left open.
    if (path) std::fclose(in);
    return status;
}

}  // namespace zelppf
