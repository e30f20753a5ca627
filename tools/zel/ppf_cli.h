#pragma once
// zel: what the project-file commands share: the one-line failure of a file, numbers as text that
// reads back (with "-" for an unset coordinate), options of several values, and the text input.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zelppf {

// "PROGRAM: 'FILE': [offset N: ]CODE TEXT[ (detail)]" on standard error; exit status 1.
int failed(const char* program, const std::string& file, int code, long long offset = -1,
           const std::string& detail = {});

// The shortest text that reads back as the same double; "-" for an unset coordinate when unset_dash.
std::string number_text(double v, bool unset_dash = false);
// A coordinate field: a number, or "-" for unset. False for anything else.
bool parse_coordinate(std::string_view text, double* value);

// Takes "NAME V1 ... Vn" out of args (the option and its n values): true when it was there, false
// when not; why is set when it was there with fewer values.
bool take_values(std::vector<std::string>& args, const std::string& name, size_t n, std::vector<std::string>* values,
                 std::string* why);

// A text typed by the user (UTF-8) as the bytes of a field of size bytes (code page 932, the form
// the family's programs and zel ppf read), NUL-padded: "" or why it cannot be stored.
std::string field_of_text(std::string_view text, char* field, size_t size);
// A field's bytes up to its NUL as UTF-8; bytes that are no code page 932 are shown as they are.
std::string text_of_field(const char* field, size_t size);

// True only when nothing is at path (a file that cannot be read is no empty list).
bool missing_file(const std::string& path);

// Each record line of a file, or of standard input for a null path, as its fields; blank and '#'
// lines are skipped. take(fields) returns "" or why the line is refused, which ends the reading.
// 0 when all were taken; else the exit status of the one-line failure (a file or a line).
int each_record_line(const char* program, const std::string* path,
                     const std::function<std::string(const std::vector<std::string_view>&)>& take);

}  // namespace zelppf
