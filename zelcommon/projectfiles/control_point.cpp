// Named control points: their type and weights, their names, and one entry of a list file.
#include <cstring>

#include "projectfiles/control_point_entries.h"
#include "projectfiles/stream_entries.h"
#include "zelcommon/control_points.h"

using internal::TaggedFile;

namespace {

// The lead byte of a Shift-JIS double-byte character.
bool sjis_lead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Folds only the ASCII capitals, so 'A' (65) becomes 'a' (97), and leaves bytes of 0x80 and above
// alone whatever the locale.
unsigned char ascii_lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; }

void set_weights(Cpp_gcp* p, double wx, double wy, double wz)
{
    p->weight_x = wx;
    p->weight_y = wy;
    p->weight_z = wz;
}

}  // namespace

// Judges the coordinates, not the weights. A height helps only with both or neither of x and y: x
// and z without y is ZEL_GCP_UNUSABLE, just like a lone x.
int get_gcptype(const Cp_dbl3* p)
{
    const bool x = zel_is_present(p->x), y = zel_is_present(p->y), z = zel_is_present(p->z);
    if (x && y) return z ? ZEL_GCP_FULL : ZEL_GCP_PLANIMETRIC;
    if (!x && !y && z) return ZEL_GCP_HEIGHT;
    return ZEL_GCP_UNUSABLE;
}

// Compares two fields of ZEL_CONTROL_NAME_SIZE bytes, which need no NUL when full. ASCII letters
// match in either case, double-byte characters only exactly.
bool zel_control_names_equal(const char* a, const char* b)
{
    const auto* ua = reinterpret_cast<const unsigned char*>(a);
    const auto* ub = reinterpret_cast<const unsigned char*>(b);
    for (int i = 0; i < ZEL_CONTROL_NAME_SIZE; ++i) {
        // A trail byte can have the value of an ASCII letter: 0x83 0x41 and 0x83 0x61 are
        // different characters, and folding their second bytes would make them equal.
        if (sjis_lead(ua[i])) {
            if (ua[i] != ub[i]) return false;
            // A lead byte in the last place has no trail byte; i then becomes
            // ZEL_CONTROL_NAME_SIZE, and the tests on i keep the reads inside the fields.
            if (++i < ZEL_CONTROL_NAME_SIZE && ua[i] != ub[i]) return false;
            if (i < ZEL_CONTROL_NAME_SIZE && ua[i] == 0) return true;
            continue;
        }
        if (ascii_lower(ua[i]) != ascii_lower(ub[i])) return false;
        // The other byte was just found equal, so both names end here and whatever follows the NUL
        // does not count.
        if (ua[i] == 0) return true;
    }
    return true;
}

// ---- Cpp_icp ----

Cpp_icp::Cpp_icp() : name{}, x(ZEL_UNSET), y(ZEL_UNSET) {}

// A text longer than the field matches on its first 32 bytes, and null matches an empty name.
unsigned char Cpp_icp::operator==(const char* text) const
{
    char other[ZEL_CONTROL_NAME_SIZE];
    internal::name_key(other, text);
    return zel_control_names_equal(name, other) ? 1 : 0;
}

unsigned char Cpp_icp::operator==(const Cpp_icp& other) const { return zel_control_names_equal(name, other.name); }

int Cpp_icp::write_single_icp(FILE* stream) const
{
    return internal::write_entry_on_stream(stream, internal::write_icp_entry, *this);
}

int Cpp_icp::read_single_icp(int order, FILE* stream)
{
    return internal::read_entry_on_stream(stream, order, internal::read_icp_entry, *this);
}

// ---- Cpp_gcp ----

Cpp_gcp::Cpp_gcp()
    : name{}, x(ZEL_UNSET), y(ZEL_UNSET), z(ZEL_UNSET), weight_x(ZEL_UNSET), weight_y(ZEL_UNSET), weight_z(ZEL_UNSET)
{
}

int Cpp_gcp::get_type() const
{
    const Cp_dbl3 p(x, y, z);
    return get_gcptype(&p);
}

// Reads the weights where get_type reads the coordinates, so the two can differ: after
// set_weight(ZEL_GCP_HEIGHT) a full point is still of type ZEL_GCP_FULL.
int Cpp_gcp::get_mode() const
{
    const bool wx = weight_x > 0, wy = weight_y > 0, wz = weight_z > 0;
    if (wx && wy) return wz ? ZEL_GCP_FULL : ZEL_GCP_PLANIMETRIC;
    if (!wx && !wy && wz) return ZEL_GCP_HEIGHT;
    return ZEL_GCP_UNUSABLE;
}

// Gives weight 1 to the coordinates the type can use and 0 to the rest, so that get_mode then
// agrees with get_type.
void Cpp_gcp::set_default_weight()
{
    switch (get_type()) {
        case ZEL_GCP_FULL:
            return set_weights(this, 1, 1, 1);
        case ZEL_GCP_PLANIMETRIC:
            return set_weights(this, 1, 1, 0);
        case ZEL_GCP_HEIGHT:
            return set_weights(this, 0, 0, 1);
        default:
            return set_weights(this, 0, 0, 0);
    }
}

// A mode that needs a coordinate the point lacks is refused with 0 and the weights stay as they
// were. A full point accepts every mode.
int Cpp_gcp::set_weight(int mode)
{
    const int type = get_type();
    switch (mode) {
        case ZEL_GCP_FULL:
            if (type != ZEL_GCP_FULL) return 0;
            set_weights(this, 1, 1, 1);
            return 1;
        case ZEL_GCP_PLANIMETRIC:
            if (type != ZEL_GCP_FULL && type != ZEL_GCP_PLANIMETRIC) return 0;
            set_weights(this, 1, 1, 0);
            return 1;
        case ZEL_GCP_HEIGHT:
            if (type != ZEL_GCP_FULL && type != ZEL_GCP_HEIGHT) return 0;
            set_weights(this, 0, 0, 1);
            return 1;
        // Any other value, ZEL_GCP_UNUSABLE included, switches the point off and succeeds whatever
        // its type.
        default:
            set_weights(this, 0, 0, 0);
            return 1;
    }
}

unsigned char Cpp_gcp::operator==(const char* text) const
{
    char other[ZEL_CONTROL_NAME_SIZE];
    internal::name_key(other, text);
    return zel_control_names_equal(name, other) ? 1 : 0;
}

unsigned char Cpp_gcp::operator==(const Cpp_gcp& other) const { return zel_control_names_equal(name, other.name); }

int Cpp_gcp::write_single_gcp(FILE* stream) const
{
    return internal::write_entry_on_stream(stream, internal::write_gcp_entry, *this);
}

int Cpp_gcp::read_single_gcp(int order, FILE* stream)
{
    return internal::read_entry_on_stream(stream, order, internal::read_gcp_entry, *this);
}

namespace internal {

bool write_icp_entry(TaggedFile& f, const Cpp_icp& p) { return f.write_name(p.name) && f.write(p.x) && f.write(p.y); }

bool read_icp_entry(TaggedFile& f, Cpp_icp& p)
{
    // Unset first, because the chain below stops at the first failed read and the values after it
    // must not keep old numbers.
    p.x = p.y = ZEL_UNSET;
    return f.read_name(p.name) && f.read(p.x) && f.read(p.y);
}

bool write_gcp_entry(TaggedFile& f, const Cpp_gcp& p)
{
    // This order is the file layout and must match read_gcp_entry. An entry takes 4 * 32 + 6 * 8 =
    // 176 bytes, the kGcpEntryBytes by which the n-th entry is found.
    return f.write_name(p.name) && f.write(p.x) && f.write(p.y) && f.write(p.z) && f.write(p.weight_x) &&
           f.write(p.weight_y) && f.write(p.weight_z);
}

bool read_gcp_entry(TaggedFile& f, Cpp_gcp& p)
{
    p.x = p.y = p.z = p.weight_x = p.weight_y = p.weight_z = ZEL_UNSET;
    return f.read_name(p.name) && f.read(p.x) && f.read(p.y) && f.read(p.z) && f.read(p.weight_x) &&
           f.read(p.weight_y) && f.read(p.weight_z);
}

}  // namespace internal
