#pragma once
// Test helper: runs a PROJ program (cct, cs2cs, proj) on lines of input and returns
// each output line as its numbers. A missing or failing program fails the test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace proj_peer {

using Rows = std::vector<std::vector<double>>;

inline std::string temp_path()
{
    const char* dir = std::getenv("TMPDIR");
    std::string path = std::string(dir && *dir ? dir : "/tmp") + "/zel_proj_XXXXXX";
    int fd = mkstemp(path.data());
    if (fd < 0) return {};
    close(fd);
    return path;
}

// Every whitespace-separated field of a line that reads as a number (cct's "<" and
// ">" framing of proj -S are skipped).
inline std::vector<double> numbers(const std::string& line)
{
    std::vector<double> out;
    std::istringstream in(line);
    std::string field;
    while (in >> field) {
        while (!field.empty() && (field.front() == '<' || field.front() == '[')) field.erase(0, 1);
        while (!field.empty() && (field.back() == '>' || field.back() == ']')) field.pop_back();
        char* end = nullptr;
        double v = std::strtod(field.c_str(), &end);
        if (!field.empty() && end && *end == '\0') out.push_back(v);
    }
    return out;
}

// Runs `command < input file` and returns the output lines; one input line per output
// line is expected of the programs used here.
inline std::vector<std::string> run_lines(const std::string& command, const std::vector<std::string>& input)
{
    std::string path = temp_path();
    if (path.empty()) {
        ADD_FAILURE() << "cannot create a temporary file";
        return {};
    }
    FILE* f = std::fopen(path.c_str(), "w");
    for (const auto& l : input) std::fprintf(f, "%s\n", l.c_str());
    std::fclose(f);
    std::string full = command + " < '" + path + "' 2>&1";
    FILE* p = popen(full.c_str(), "r");
    std::vector<std::string> out;
    if (p) {
        char buf[4096];
        while (std::fgets(buf, sizeof buf, p)) {
            std::string line(buf);
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
            out.push_back(line);
        }
        int status = pclose(p);
        if (status != 0) ADD_FAILURE() << "peer command failed (" << status << "): " << command;
    } else {
        ADD_FAILURE() << "cannot run: " << command;
    }
    std::remove(path.c_str());
    return out;
}

inline Rows run(const std::string& command, const std::vector<std::string>& input)
{
    Rows rows;
    for (const auto& l : run_lines(command, input)) rows.push_back(numbers(l));
    if (rows.size() != input.size())
        ADD_FAILURE() << command << ": " << input.size() << " lines in, " << rows.size() << " out";
    return rows;
}

inline std::string fmt(double a, double b, double c = 0.0, double d = 0.0)
{
    char buf[160];
    std::snprintf(buf, sizeof buf, "%.12f %.12f %.12f %.12f", a, b, c, d);
    return buf;
}

// Metres on the ground of a difference in latitude and longitude (degrees) near lat.
inline double ground_metres(double dlat, double dlon, double lat)
{
    const double m_per_deg = 111320.0;
    double dy = dlat * m_per_deg, dx = dlon * m_per_deg * std::cos(lat * 3.14159265358979 / 180.0);
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace proj_peer
