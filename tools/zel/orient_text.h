#pragma once
// zel orient's record lines: photo pairs, ground points and marks in, numbers out.
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zelorient {

// A line or an argument that cannot be used; the text is the reason.
struct Failure {
    std::string reason;
};

// "NAME xL yL xR yR": one point measured in both photographs (photo coordinates).
struct PhotoPair {
    std::string name;
    double xl, yl, xr, yr;
};

// "NAME X Y Z [wx wy wz]": "-" for an unknown coordinate (unset); weights by the point's kind
// unless given.
struct GroundPoint {
    std::string name;
    double x, y, z;
    bool weighted;
    double wx, wy, wz;
};

// "ID x y X Y": a mark in the source system (x, y) and the target system (X, Y).
struct Mark {
    int id;
    double x, y, tx, ty;
};

// Every record of a file ("-" or "" for standard input). Names are at most 32 bytes and appear
// once (compared as the orientation compares them: ASCII case aside). A Failure names the file
// and line.
std::vector<PhotoPair> read_pairs(const std::string& path);
std::vector<GroundPoint> read_ground(const std::string& path);
std::vector<Mark> read_marks(const std::string& path);
// Calls each(numbers) for every line of exactly fields numbers ("X Y Z", "colL rowL colR rowR"),
// as the lines are read.
void for_each_numbers(const std::string& path, size_t fields, const std::function<void(const double*)>& each);

// A number as "%.17g" prints it, in any locale; "-" for the unset value.
std::string num(double v);
// Words joined by single blanks, then a line end, on standard output.
void put_line(const std::vector<std::string>& words);

}  // namespace zelorient
