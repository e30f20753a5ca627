/*
 * Builds the exact bytes that an edit environment file must have when every setting holds its
 * default, for comparison with what the real writer produces. One function lists the records as
 * pairs of tag and value, and the other encodes them in either byte order between the header and
 * the closing tag. The variant alternative held by a pair decides how wide the value is in the
 * file, so the type of a literal matters as much as its number. Record order matters too, since
 * the tests compare whole files byte for byte.
 */
#pragma once
// Tests only: the edit environment file (2053) of the defaults, from the format alone: every record
// in the order of the format, with the default values.
#include <cstdint>
#include <utility>
#include <variant>
#include <vector>

#include "projectfiles/tagged_test_encoder.h"

namespace zeltest {

inline constexpr double kPi = 3.14159265358979323846;

// The file of the defaults, record by record in the order of the format: (tag, value).
using Value = std::variant<int32_t, double>;
// A zero written as 0 becomes an integer record and 0.0 a double record, so the two are not
// interchangeable here.
inline std::vector<std::pair<int32_t, Value>> default_records()
{
    std::vector<std::pair<int32_t, Value>> r = {{1000, 167}, {1001, 2500}, {1027, 0.0}};
    // Consecutive tags: i = 1 gives tag 1031 the value 11, and the last, 1035, gets 20.
    const int32_t s4[] = {1, 11, 1, 1, 0, 20};
    for (int i = 0; i < 6; ++i) r.push_back({1030 + i, s4[i]});
    // The first pair fixes the type of the whole braced list, which is why integers and doubles
    // are pushed by separate loops. The tags do not rise steadily, and sorting them would change
    // the file.
    for (auto [t, v] : {std::pair{1002, 1}, {1003, 5}, {1004, 1}, {1005, 1}, {1028, 20}, {1006, 0}})
        r.push_back({t, v});
    for (auto [t, v] : {std::pair{1023, 0}, {1024, 5}, {1025, 10}, {1026, 20}, {1007, 3}}) r.push_back({t, v});
    const double s17[] = {7.0, 4.0, 20.0, 2.0, 10.0, 1.0};
    for (int i = 0; i < 6; ++i) r.push_back({1008 + i, s17[i]});
    r.push_back({1045, 1});
    // The angle is computed, not typed as a decimal, and must round to the same double as the
    // program's default, as the comparison is exact.
    for (auto [t, v] : {std::pair{1041, 0.1}, {1047, kPi / 18}, {1046, 4.0}, {1048, 4.0}}) r.push_back({t, v});
    // The last pair, 1052, is the count of the list. It is 1, so a single value follows tag 1053;
    // a second would have no tag and could not be expressed as a pair here.
    for (auto [t, v] : {std::pair{1042, 7}, {1043, 1}, {1044, 11}, {1050, 1}, {1051, 16}, {1052, 1}})
        r.push_back({t, v});
    r.push_back({1053, 80});  // the one list value after its tag
    for (auto [t, v] :
         {std::pair{1054, 5}, {1055, 50}, {1056, 50}, {1057, 5}, {1058, 0}, {1071, 7}, {1072, 2}, {1059, 5}})
        r.push_back({t, v});
    for (auto [t, v] : {std::pair{1060, kPi / 6},
                        {1069, 0.1},
                        {1070, 100.0},
                        {1062, -9999.0},
                        {1063, 9999.0},
                        {1064, 100.0},
                        {1065, kPi / 18},
                        {1066, 0.55},
                        {1067, 0.5}})
        r.push_back({t, v});
    r.push_back({1073, 20});
    for (auto [t, v] : {std::pair{1074, 10.0}, {1075, 10.0}, {1076, 6.0}, {1068, 1.0}}) r.push_back({t, v});
    // Pushed one by one because integer and double records alternate here.
    r.push_back({1200, 4});
    r.push_back({1202, 1});
    r.push_back({1203, 20.0});
    r.push_back({1204, 0});
    for (auto [t, v] : {std::pair{1205, 50.0}, {1206, kPi / 4}, {1207, 0.0}, {1208, 0.05}}) r.push_back({t, v});
    for (auto [t, v] : {std::pair{1100, 4002},
                        {1101, 1},
                        {1102, 3},
                        {1103, 9},
                        {1104, 7},
                        {1105, 11},
                        {1106, 2},
                        {1109, 0},
                        {1118, 0}})
        r.push_back({t, v});
    for (auto [t, v] : {std::pair{1110, 0.7}, {1111, 0.0}, {1119, 5.0}}) r.push_back({t, v});
    for (auto [t, v] : {std::pair{1115, 5}, {1116, 1}, {1117, 5}, {1120, 1}}) r.push_back({t, v});
    return r;
}

inline TaggedEncoder encode_defaults(bool big)
{
    TaggedEncoder e(big);
    e.header(2053);
    for (const auto& [tag, v] : default_records()) {
        e.i32(tag);
        // Asks for the alternative held, not for the value, so 0.0 is still written as a double.
        if (std::holds_alternative<int32_t>(v))
            e.i32(std::get<int32_t>(v));
        else
            e.f64(std::get<double>(v));
    }
    return e.i32(1999);
}

}  // namespace zeltest
