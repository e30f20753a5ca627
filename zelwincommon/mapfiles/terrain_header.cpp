// The header record of an Xem file, and the pieces every terrain mesh routine uses.
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "mapfiles/terrain_internal.h"
#include "zelcommon/files.h"
#include "zelsupport/number_text.h"
#include "zelwincommon/registry.h"

namespace internal {

namespace {

// A line longer than this is no Xem line (they hold at most 2047 characters).
constexpr size_t kLongestLine = 65536;

// substr throws when position lies past the end of the line, so Read checks the line's length
// before it takes any field.
int field(const std::string& line, size_t position, size_t width)
{
    return zelsupport::c_atoi(line.substr(position, width).c_str());
}

}  // namespace

// Case is ignored, so "a.sem" gives 1 like "A.SEM"; Read turns -1 into its error 44.
int mesh_kind_of(const char* path)
{
    char extension[ZEL_PATH_PART_SIZE];
    if (!path || pp_file_escape(path, extension) != 1) return -1;
    std::string upper(extension);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper == ".MEM") return 0;
    if (upper == ".SEM") return 1;
    if (upper == ".TEM") return 2;
    return -1;
}

// A long line is joined from chunks of up to 4095 characters. The line end, "\n" or "\r\n", is
// dropped, and a last line without one still counts. False means nothing was left to read, or no
// line end came within the length limit.
bool read_text_line(FILE* stream, std::string* line)
{
    line->clear();
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, stream)) {
        const size_t n = std::strlen(buffer);
        line->append(buffer, n);
        if (n > 0 && buffer[n - 1] == '\n') {
            line->pop_back();
            if (!line->empty() && line->back() == '\r') line->pop_back();
            return true;
        }
        if (line->size() >= kLongestLine) return false;
    }
    if (line->empty()) return false;
    if (line->back() == '\r') line->pop_back();
    return true;
}

// The stream must already stand at the first record, past the header line. last_column is
// inclusive. Returns 1, 40 when the lines run out, or the code of the row that could not be
// unpacked.
int read_records(CDT_TerrainHead* mesh, FILE* stream, int last_column)
{
    std::string line;
    for (int i = 0; i < mesh->rows; ++i) {
        // A row flagged '0' has no line in the file; reading one for it would shift all later
        // rows.
        if (mesh->record_flags[i] == '0') {
            for (int j = 0; j <= last_column; ++j) mesh->SetZ(i, j, ZEL_UNSET);
            continue;
        }
        if (!read_text_line(stream, &line)) return 40;
        const int rc = mesh->Decompose50Buff(line.c_str(), i);
        if (rc != 1) return rc;
    }
    return 1;
}

// Row 0 lies on the north edge and column 0 on the west edge, so rows count southwards.
Cp_blcoo grid_position(const CDT_TerrainHead& mesh, int row, int column)
{
    return Cp_blcoo(mesh.north_latitude - mesh.latitude_step * row, mesh.west_longitude + mesh.longitude_step * column);
}

// Zone 54 gives 6 * 54 - 183 = 141 degrees; a number outside 1 to 60 is taken as the central
// longitude itself.
int utm_zone_longitude(int zone) { return zone >= 1 && zone <= 60 ? 6 * zone - 183 : zone; }

// On false, x and y keep what they held.
bool project(const Cp_blcoo& position, int system, int zone, double* x, double* y)
{
    if (system == ZEL_MESH_UTM) {
        const Cp_dbl2 km = position.to_utm(utm_zone_longitude(zone));
        if (km.id == -1 || !zel_is_present(km.x)) return false;
        *x = km.x * 1000.0;
        *y = km.y * 1000.0;
        return true;
    }
    if (system == ZEL_MESH_PLANE) {
        // The axes are swapped below so that x is the easting, as in the UTM branch.
        const Cp_dbl2 p = position.to_sokuryo(zone);  // x northing, y easting
        if (p.id == -1 || !zel_is_present(p.x)) return false;
        *x = p.y;
        *y = p.x;
        return true;
    }
    if (system == ZEL_MESH_SECONDS) {
        *x = position.longitude.to_dd();
        *y = position.latitude.to_dd();
        return true;
    }
    return false;
}

std::string temporary_path(const std::string& name)
{
    char drive[ZEL_PATH_PART_SIZE], directory[ZEL_PATH_PART_SIZE];
    sGetTepnorTempPath(drive, directory);
    std::string path = std::string(drive) + directory;
    if (path.empty() || (path.back() != '/' && path.back() != '\\')) path += '/';
    return path + name;
}

// An unresolvable path gives an empty string, which the cache routines refuse as a source.
std::string absolute_path(const char* path)
{
    char* resolved = realpath(path, nullptr);
    if (!resolved) return {};
    std::string out(resolved);
    std::free(resolved);
    return out;
}

}  // namespace internal

// ---- the map sheets ----

int CDT_ZuyoInfo::write(FILE* stream) const
{
    // At most 10 bytes of the name go out, zero-filled to 20; with the code, a record takes 21
    // bytes, which is what read expects.
    char field[20] = {};
    std::memcpy(field, name, strnlen(name, 10));
    return std::fwrite(field, 1, 20, stream) == 20 && std::fputc(code, stream) != EOF ? 1 : 0;
}

int CDT_ZuyoInfo::read(FILE* stream)
{
    if (std::fread(name, 1, 20, stream) != 20) return 0;
    name[20] = 0;
    // Kept as an int so that a code of 255 is not mistaken for EOF.
    const int c = std::fgetc(stream);
    if (c == EOF) return 0;
    code = static_cast<unsigned char>(c);
    return 1;
}

// ---- the header ----

int CDT_TerrainHead::Read(const char* path)
{
    const int kind = internal::mesh_kind_of(path);
    if (kind < 0) return 44;
    FILE* stream = std::fopen(path, "rb");
    if (!stream) return 42;
    std::string line;
    const bool got = internal::read_text_line(stream, &line);
    std::fclose(stream);
    if (!got || line.size() < ZEL_MESH_HEADER_LENGTH) return 40;
    using internal::field;
    // Parsed into locals first: a refused file leaves the mesh as it was.
    const int new_columns = field(line, 23, 3), new_rows = field(line, 26, 3);
    if (new_rows < 1 || new_rows > ZEL_MESH_MAX_ROWS || new_columns < 1 || new_columns > ZEL_MESH_MAX_COLUMNS)
        return 40;
    // Four fields of 7 characters start at 29, 36, 43 and 50, ending where the sheet count stands
    // at 57.
    Cp_dms corners[4];
    for (int k = 0; k < 4; ++k)
        if (!corners[k].from_buffer(line.c_str() + 29 + 7 * k)) return 40;

    mesh_kind = static_cast<char>(kind);
    mesh_code = field(line, 0, 6);
    // Drops the last two digits: 533900 becomes 5339.
    if (kind != 0) mesh_code /= 100;
    header_number1 = field(line, 6, 5);
    header_number2 = field(line, 11, 4);
    header_number3 = field(line, 15, 4);
    header_number4 = field(line, 19, 4);
    columns = new_columns;
    rows = new_rows;
    south_latitude = corners[0];
    west_longitude = corners[1];
    north_latitude = corners[2];
    east_longitude = corners[3];
    sheet_count = field(line, 57, 1);
    // Each sheet takes 21 bytes, a 20-byte name and its code, so the four end at 142.
    for (int s = 0; s < 4; ++s) {
        std::memcpy(sheets[s].name, line.data() + 58 + 21 * s, 20);
        sheets[s].name[20] = 0;
        // With a sheet_count of 2, the third and fourth sheets get code 0 whatever the line holds.
        sheets[s].code = s + 1 > sheet_count ? 0 : static_cast<unsigned char>(line[58 + 21 * s + 20]);
    }
    header_number5 = field(line, 142, 3);
    std::memset(title, 0, sizeof title);
    std::memcpy(title, line.data() + 145, 80);
    std::memset(record_flags, 0, sizeof record_flags);
    // One flag per row; the range check on new_rows bounds this copy.
    std::memcpy(record_flags, line.data() + 225, static_cast<size_t>(rows));

    // Neither divisor can be zero, since both counts were checked to be at least 1.
    latitude_step = (north_latitude - south_latitude) / static_cast<double>(rows);
    longitude_step = (east_longitude - west_longitude) / static_cast<double>(columns);
    mesh_size = kind == 0 ? 50.0 : kind == 1 ? 250.0 : 1000.0;
    longitude_step_degrees = longitude_step.to_degree();
    latitude_step_degrees = latitude_step.to_degree();
    // Turns seconds into degrees by the longitude step's own ratio: 30 seconds, with a longitude
    // step of 45 seconds or 0.0125 degrees, gives 30 * 0.0125 / 45, about 0.00833.
    latitude_step_degrees2 = latitude_step.to_second() * longitude_step_degrees / longitude_step.to_second();
    west_degrees = west_longitude.to_degree();
    east_degrees = east_longitude.to_degree();
    south_degrees = south_latitude.to_degree();
    north_degrees = north_latitude.to_degree();
    source_ = internal::absolute_path(path);
    return 1;
}
