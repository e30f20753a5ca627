#pragma once
// The text of zel geo's records: the fields of a line, angles and numbers read from them, and
// the formats results are written in.
#include <string>
#include <string_view>

namespace zelgeo {

// A line, a field or an argument that cannot be used; the text is the reason. `see` names
// where to read more, for the command line's mistakes ("zel geo datums").
struct Failure {
    std::string reason;
    std::string see = {};
};

// The fields of a line, split at blanks, tabs and commas; only the first kMax are kept, all
// are counted.
struct Fields {
    static constexpr size_t kMax = 4;
    std::string_view at[kMax];
    size_t count = 0;
};
Fields split_fields(std::string_view line);
// Throws unless lo <= count <= hi.
void need_fields(const Fields& f, size_t lo, size_t hi);

// Decimal degrees or d:m:s with the sign in front, as arc-seconds.
bool parse_angle(std::string_view s, double* seconds);
// An angle within -limit ... limit degrees, in arc-seconds; what names it in the reason.
double angle_field(std::string_view s, const char* what, double limit);
double number_field(std::string_view s, const char* what);

// Degrees as "%.9f", or as d:mm:ss.ssssss with --dms.
void append_angle(std::string& out, double degrees, bool dms);
// Metres as "%.4f".
void append_metres(std::string& out, double metres);
// An angle for a message: d:mm:ss with the seconds only when there are any.
std::string angle_words(double degrees);

}  // namespace zelgeo
