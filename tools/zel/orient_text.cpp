// zel orient: reading its record lines, writing its numbers.
#include "orient_text.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <functional>
#include <unordered_map>

#include "zelcli/toolkit.h"
#include "zelcommon/control_points.h"
#include "zelcommon/value_types.h"

namespace zelorient {

namespace {

// Calls each(fields) for every record line; a Failure from it gets the file and line in front.
void for_each_record(const std::string& path,
                     const std::function<void(const std::vector<std::string_view>&, long line)>& each)
{
    // An empty path means standard input, just as a dash does. That stream is left open at the
    // end, while a file opened here is closed on the failure path too.
    const bool standard = path.empty() || path == "-";
    const std::string name = standard ? "standard input" : zelcli::quoted(path);
    FILE* in = standard ? stdin : std::fopen(path.c_str(), "r");
    if (!in) throw Failure{"cannot open " + name + ": " + std::strerror(errno)};
    zelcli::LineReader lines(in);
    std::string_view line;
    try {
        // The fields are views that own no text, so a callback has to copy what it keeps.
        while (lines.next(&line))
            if (!zelcli::is_blank_or_comment(line)) each(zelcli::split_fields(line), lines.number());
    } catch (const Failure& f) {
        if (!standard) std::fclose(in);
        throw Failure{name + " line " + std::to_string(lines.number()) + ": " + f.reason};
    }
    // The loop ends in the same way at the end of the file and on a read error, so the reader is
    // asked which it was, before the stream is closed. Records read up to then have already gone
    // to the callback.
    const bool failed = lines.failed();
    if (!standard) std::fclose(in);
    if (failed) throw Failure{"read error on " + name};
}

double number(std::string_view field)
{
    double v = 0;
    if (!zelcli::parse_number(field, &v)) throw Failure{"bad number " + zelcli::quoted(field)};
    return v;
}

// A dash marks an unknown coordinate; num writes it back as a dash. Photo coordinates go through
// number directly, without this case.
double coordinate(std::string_view field) { return field == "-" ? ZEL_UNSET : number(field); }

std::string name_of(std::string_view field)
{
    // The limit counts bytes, so a two-byte Shift-JIS character uses up two; a name of exactly the
    // limit passes.
    if (field.size() > ZEL_CONTROL_NAME_SIZE) throw Failure{"a name of at most 32 bytes: " + zelcli::quoted(field)};
    return std::string(field);
}

// Both bounds are inclusive, and form is the record layout shown to the user.
void need(const std::vector<std::string_view>& f, size_t lo, size_t hi, const char* form)
{
    if (f.size() < lo || f.size() > hi) throw Failure{std::string("expected ") + form};
}

// Names appear once, compared as the orientation compares them: ASCII letters without regard to
// case, the two bytes of a Shift-JIS character as they are.
class UniqueNames {
public:
    void add(const std::string& name, long line)
    {
        std::string key;
        for (size_t i = 0; i < name.size(); ++i) {
            const auto c = static_cast<unsigned char>(name[i]);
            // The second byte of a Shift-JIS character can lie in the range of A to Z. Folding it
            // would make 83 41 and 83 61, two different characters, the same key, so both bytes
            // are copied together. A lead byte at the very end has no partner and is kept alone.
            if (((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) && i + 1 < name.size()) {
                key += name.substr(i, 2);
                ++i;
            } else {
                key += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
            }
        }
        // emplace leaves an existing entry alone, so at->second is the line where the name first
        // stood.
        const auto [at, fresh] = first_.emplace(key, line);
        if (!fresh)
            throw Failure{"the name " + zelcli::quoted(name) + " is given twice (line " + std::to_string(at->second) +
                          ")"};
    }

private:
    std::unordered_map<std::string, long> first_;
};

}  // namespace

std::vector<PhotoPair> read_pairs(const std::string& path)
{
    std::vector<PhotoPair> out;
    UniqueNames names;
    for_each_record(path, [&](const std::vector<std::string_view>& f, long line) {
        need(f, 5, 5, "NAME xL yL xR yR");
        out.push_back({name_of(f[0]), number(f[1]), number(f[2]), number(f[3]), number(f[4])});
        // Added after the numbers are parsed, so a line with both a bad number and a repeated name
        // reports the number.
        names.add(out.back().name, line);
    });
    return out;
}

std::vector<GroundPoint> read_ground(const std::string& path)
{
    std::vector<GroundPoint> out;
    UniqueNames names;
    for_each_record(path, [&](const std::vector<std::string_view>& f, long line) {
        // Two exact counts, which the range in need can't express: 4 to 7 would let five or six
        // fields through.
        if (f.size() != 4 && f.size() != 7) throw Failure{"expected NAME X Y Z [wx wy wz]"};
        GroundPoint g{name_of(f[0]), coordinate(f[1]), coordinate(f[2]), coordinate(f[3]), f.size() == 7, 0, 0, 0};
        if (g.weighted) {
            const double xyz[3] = {g.x, g.y, g.z};
            double* w[3] = {&g.wx, &g.wy, &g.wz};
            for (int i = 0; i < 3; ++i) {
                *w[i] = number(f[4 + i]);
                if (*w[i] < 0) throw Failure{"a weight below 0: " + zelcli::quoted(f[4 + i])};
                // A weight of 0 on an unknown coordinate is accepted: "A 1 2 - 1 1 0" passes, "A 1
                // 2 - 1 1 1" does not.
                if (*w[i] > 0 && !zel_is_present(xyz[i]))
                    throw Failure{"a weight on an unknown coordinate: " + zelcli::quoted(f[4 + i])};
            }
        }
        names.add(g.name, line);
        out.push_back(g);
    });
    return out;
}

std::vector<Mark> read_marks(const std::string& path)
{
    std::vector<Mark> out;
    // Maps each id to the line where it first stood, for the message about a repeated one.
    std::unordered_map<int, long> ids;
    for_each_record(path, [&](const std::vector<std::string_view>& f, long line) {
        need(f, 5, 5, "ID x y X Y");
        int id = 0;
        if (!zelcli::parse_integer(f[0], INT32_MIN, INT32_MAX, &id)) throw Failure{"bad id " + zelcli::quoted(f[0])};
        const auto [at, fresh] = ids.emplace(id, line);
        if (!fresh)
            throw Failure{"the id " + std::to_string(id) + " is given twice (line " + std::to_string(at->second) + ")"};
        out.push_back({id, number(f[1]), number(f[2]), number(f[3]), number(f[4])});
    });
    return out;
}

void for_each_numbers(const std::string& path, size_t fields, const std::function<void(const double*)>& each)
{
    // One buffer serves all records, so the pointer given to each is good for that call alone.
    // Each record is handed over as soon as it is read, before later lines are checked.
    std::vector<double> v(fields);
    for_each_record(path, [&](const std::vector<std::string_view>& f, long) {
        if (f.size() != fields)
            throw Failure{"expected " + std::to_string(fields) + " numbers, found " + std::to_string(f.size())};
        for (size_t i = 0; i < fields; ++i) v[i] = number(f[i]);
        each(v.data());
    });
}

std::string num(double v)
{
    if (!zel_is_present(v)) return "-";
    char buf[32];
    // Independent of the locale, so the decimal sign stays a point. Seventeen digits restore the
    // same double on reading and need at most 24 characters. to_chars writes no terminating zero,
    // hence the string built from the two pointers.
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 17);
    return std::string(buf, r.ptr);
}

void put_line(const std::vector<std::string>& words)
{
    // The line is put together first and written in one call, with single spaces between the
    // words: {"point", "P3", "1"} gives "point P3 1".
    std::string line;
    for (const std::string& w : words) {
        if (!line.empty()) line += ' ';
        line += w;
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
}

}  // namespace zelorient
