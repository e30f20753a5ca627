// The named control point records that orientation uses, until the control point files bring
// them (this file then goes; control_points.h is theirs).
#include <cstring>
#include <new>

#include "zelcommon/control_points.h"

namespace {

// Classifies control points by which coordinates are present, keeps their weights in step with
// that, and compares their names. The list types own a plain array that is allocated in the
// constructor and given back by release_list. Points compare equal by name alone, whatever their
// coordinates, and the matching of lists elsewhere relies on this.
bool given(double v) { return zel_is_present(v); }

// Shift-JIS lead bytes: 0x81-0x9F and 0xE0-0xFC.
bool lead_byte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

unsigned char fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; }

}  // namespace

// Planimetric needs both x and y, so a point with x and z but no y is unusable, not a height
// point.
int get_gcptype(const Cp_dbl3* p)
{
    const bool x = given(p->x), y = given(p->y), z = given(p->z);
    if (x && y && z) return ZEL_GCP_FULL;
    if (x && y) return ZEL_GCP_PLANIMETRIC;
    if (!x && !y && z) return ZEL_GCP_HEIGHT;
    return ZEL_GCP_UNUSABLE;
}

// Compares without regard to ASCII case, up to a zero or the full field size, so a name that fills
// its field needs no terminator.
bool zel_control_names_equal(const char* a, const char* b)
{
    for (int i = 0; i < ZEL_CONTROL_NAME_SIZE; ++i) {
        const auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
        // Both bytes of a double-byte character are compared exactly. The second may fall in the
        // range of ASCII letters, and folding it would make 0x83 0x41 and 0x83 0x61, two different
        // characters, equal.
        if (lead_byte(ca) && i + 1 < ZEL_CONTROL_NAME_SIZE) {
            if (ca != cb || a[i + 1] != b[i + 1]) return false;
            // A zero after a lead byte ends both names; stepping past it would compare whatever
            // follows.
            if (a[i + 1] == 0) return true;
            ++i;
            continue;
        }
        if (fold(ca) != fold(cb)) return false;
        if (ca == 0) return true;
    }
    return true;
}

Cpp_icp::Cpp_icp() : name{}, x(ZEL_UNSET), y(ZEL_UNSET) {}

unsigned char Cpp_icp::operator==(const char* text) const { return zel_control_names_equal(name, text) ? 1 : 0; }
unsigned char Cpp_icp::operator==(const Cpp_icp& other) const { return *this == other.name; }

Cpp_gcp::Cpp_gcp()
    : name{}, x(ZEL_UNSET), y(ZEL_UNSET), z(ZEL_UNSET), weight_x(ZEL_UNSET), weight_y(ZEL_UNSET), weight_z(ZEL_UNSET)
{
}

int Cpp_gcp::get_type() const
{
    const Cp_dbl3 p(x, y, z);
    return get_gcptype(&p);
}

// Judges by the weights, not the coordinates: a point with all three coordinates but weight_z 0
// counts as planimetric here and as full in get_type.
int Cpp_gcp::get_mode() const
{
    const bool wx = weight_x > 0, wy = weight_y > 0, wz = weight_z > 0;
    if (wx && wy && wz) return ZEL_GCP_FULL;
    if (wx && wy && !wz) return ZEL_GCP_PLANIMETRIC;
    if (!wx && !wy && wz) return ZEL_GCP_HEIGHT;
    return ZEL_GCP_UNUSABLE;
}

void Cpp_gcp::set_default_weight()
{
    switch (get_type()) {
        case ZEL_GCP_FULL:
            weight_x = weight_y = weight_z = 1.0;
            break;
        case ZEL_GCP_PLANIMETRIC:
            weight_x = weight_y = 1.0;
            weight_z = 0.0;
            break;
        case ZEL_GCP_HEIGHT:
            weight_x = weight_y = 0.0;
            weight_z = 1.0;
            break;
        default:
            weight_x = weight_y = weight_z = 0.0;
    }
}

// A mode may use fewer coordinates than the point has but not more: a full point can become a
// height point, a height point cannot become full. A refusal returns 0 and leaves the weights
// alone; a mode outside the three clears them and returns 1.
int Cpp_gcp::set_weight(int mode)
{
    const int type = get_type();
    switch (mode) {
        case ZEL_GCP_FULL:
            if (type != ZEL_GCP_FULL) return 0;
            weight_x = weight_y = weight_z = 1.0;
            return 1;
        case ZEL_GCP_PLANIMETRIC:
            if (type != ZEL_GCP_FULL && type != ZEL_GCP_PLANIMETRIC) return 0;
            weight_x = weight_y = 1.0;
            weight_z = 0.0;
            return 1;
        case ZEL_GCP_HEIGHT:
            if (type != ZEL_GCP_FULL && type != ZEL_GCP_HEIGHT) return 0;
            weight_x = weight_y = 0.0;
            weight_z = 1.0;
            return 1;
        default:
            weight_x = weight_y = weight_z = 0.0;
            return 1;
    }
}

unsigned char Cpp_gcp::operator==(const char* text) const { return zel_control_names_equal(name, text) ? 1 : 0; }
unsigned char Cpp_gcp::operator==(const Cpp_gcp& other) const { return *this == other.name; }

Cpp_icp_list::Cpp_icp_list(int n)
{
    if (n <= 0) return;
    // A failed allocation gives a null pointer and count 0, so callers detect it by comparing
    // count with the size they asked for.
    items = new (std::nothrow) Cpp_icp[static_cast<size_t>(n)];
    count = items ? n : 0;
}

void Cpp_icp_list::release_list()
{
    delete[] items;
    // Cleared so that a second release does nothing.
    items = nullptr;
    count = 0;
}

Cpp_gcp_list::Cpp_gcp_list(int n)
{
    if (n <= 0) return;
    items = new (std::nothrow) Cpp_gcp[static_cast<size_t>(n)];
    count = items ? n : 0;
}

void Cpp_gcp_list::release_list()
{
    delete[] items;
    items = nullptr;
    count = 0;
}
