#pragma once
// Named control points, as far as orientation needs them: the records, their types, weights and
// modes, and name matching. (The list files of these records come with the control point files.)
#include <cstdint>

#include "zelcommon/export.h"
#include "zelcommon/value_types.h"

inline constexpr int ZEL_CONTROL_NAME_SIZE = 32;

// Control point types: which coordinates are given (above ZEL_PRESENT_LIMIT).
inline constexpr int ZEL_GCP_UNUSABLE = 0;
inline constexpr int ZEL_GCP_FULL = 100;         // x, y and z
inline constexpr int ZEL_GCP_PLANIMETRIC = 101;  // x and y
inline constexpr int ZEL_GCP_HEIGHT = 102;       // z only

ZELCOMMON_API int get_gcptype(const Cp_dbl3* p);

// Names of control points are equal when their first 32 bytes are, ASCII letters of single-byte
// characters compared without regard to case; the two bytes of a Shift-JIS character compare
// exactly (so that katakana that differ only in a byte that looks like a letter stay apart).
ZELCOMMON_API bool zel_control_names_equal(const char* a, const char* b);

// An image control point. New: empty name, coordinates unset.
class ZELCOMMON_API Cpp_icp {
public:
    char name[ZEL_CONTROL_NAME_SIZE];
    double x;
    double y;

    Cpp_icp();
    unsigned char operator==(const char* text) const;
    unsigned char operator==(const Cpp_icp& other) const;
};

// A ground control point. New: empty name, coordinates and weights unset.
class ZELCOMMON_API Cpp_gcp {
public:
    char name[ZEL_CONTROL_NAME_SIZE];
    double x;
    double y;
    double z;
    double weight_x;
    double weight_y;
    double weight_z;

    Cpp_gcp();

    // The control point type of the coordinates.
    int get_type() const;
    // From the positive weights: 100 all three, 101 x and y alone, 102 z alone, else 0.
    int get_mode() const;
    // (1, 1, 1) for type 100, (1, 1, 0) for 101, (0, 0, 1) for 102, else (0, 0, 0).
    void set_default_weight();
    // The weights of a mode the type allows (100: type 100; 101: 100 or 101; 102: 100 or 102): 1.
    // A mode the type does not allow changes nothing: 0. Any other mode value zeroes the weights: 1.
    int set_weight(int mode);
    unsigned char operator==(const char* text) const;
    unsigned char operator==(const Cpp_gcp& other) const;
};

// Lists own their items (new[]); copies share them. release_list frees, nulls and zeroes.
class ZELCOMMON_API Cpp_icp_list {
public:
    int32_t count = 0;
    Cpp_icp* items = nullptr;

    Cpp_icp_list() = default;
    // count new items (count 0 when it is not positive or memory runs out).
    explicit Cpp_icp_list(int count);
    void release_list();
};

class ZELCOMMON_API Cpp_gcp_list {
public:
    int32_t count = 0;
    Cpp_gcp* items = nullptr;

    Cpp_gcp_list() = default;
    explicit Cpp_gcp_list(int count);
    void release_list();
};
