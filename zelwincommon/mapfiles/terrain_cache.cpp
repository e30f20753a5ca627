// The binary caches of an Xem file's heights and coordinates in the temporary directory.
//
// Layout (little-endian): the cache header, (rows + 1) x (columns + 1) heights or x, y pairs as
// 32-bit floats, then a trailer: the Xem file the values came from (the length of its absolute
// path in 32 bits, the path, its size, and its modification time in seconds and nanoseconds, 64
// bits each), then how the exact values come back (32 bits): 0, the same values follow as 64-bit
// floats (a 32-bit float is up to a quarter of a metre off a UTM northing); 1, every value is a
// whole number of tenths (the heights of the text) or no data, which the 32-bit floats give back
// exactly. A cache is taken only when its trailer names the file just read, unchanged since.
#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "mapfiles/terrain_internal.h"
#include "zelcommon/files.h"
#include "zelsupport/byte_order.h"
#include "zelsupport/replacing_file.h"
#include "zelwincommon/winutil.h"

namespace {

constexpr int16_t kCacheFileId = 2002;
constexpr uint32_t kLongestSourcePath = 4096;

bool put(FILE* f, const void* p, size_t n) { return std::fwrite(p, 1, n, f) == n; }
bool get(FILE* f, void* p, size_t n) { return std::fread(p, 1, n, f) == n; }

template <typename T>
bool put_number(FILE* f, T v)
{
    unsigned char b[sizeof(T)];
    zelsupport::encode_little(v, b);
    return put(f, b, sizeof b);
}

template <typename T>
bool get_number(FILE* f, T* v)
{
    unsigned char b[sizeof(T)];
    if (!get(f, b, sizeof b)) return false;
    *v = zelsupport::decode<T>(b, zelsupport::ByteOrder::little);
    return true;
}

struct SourceStamp {
    int64_t size = -1, seconds = 0, nanoseconds = 0;
};

bool stamp_of(const std::string& path, SourceStamp* stamp)
{
    struct stat st;
    if (path.empty() || stat(path.c_str(), &st) != 0) return false;
    stamp->size = st.st_size;
    stamp->seconds = st.st_mtim.tv_sec;
    stamp->nanoseconds = st.st_mtim.tv_nsec;
    return true;
}

bool trailer_names(FILE* f, const std::string& source)
{
    uint32_t length = 0;
    if (!get_number(f, &length) || length != source.size()) return false;
    std::string path(length, '\0');
    SourceStamp stored, now;
    if (!get(f, path.data(), length) || !get_number(f, &stored.size) || !get_number(f, &stored.seconds) ||
        !get_number(f, &stored.nanoseconds))
        return false;
    return path == source && stamp_of(source, &now) && now.size == stored.size && now.seconds == stored.seconds &&
           now.nanoseconds == stored.nanoseconds;
}

constexpr uint32_t kExactFollow = 0, kExactTenths = 1;

// The value a height of whole tenths was, from its 32-bit float (no data stays no data). Rounded
// inline: this runs for every point of every mesh read from its cache.
double from_tenths(float f)
{
    if (f <= ZEL_PRESENT_LIMIT) return ZEL_UNSET;
    const double tenths = static_cast<double>(f) * 10.0;
    if (!(std::fabs(tenths) < 1e15)) return static_cast<double>(std::llround(tenths)) * 0.1;
    return static_cast<double>(static_cast<int64_t>(tenths + (tenths < 0 ? -0.5 : 0.5))) * 0.1;
}

// True when every value comes back exactly from its 32-bit float as a number of tenths.
bool all_tenths(const std::vector<double>& values)
{
    for (double v : values)
        if (v != ZEL_UNSET && (!(std::fabs(v) < 1e6) || from_tenths(static_cast<float>(v)) != v)) return false;
    return true;
}

// A little-endian number of the file; a plain load on a little-endian machine (the byte loop does
// not merge into one there, and this runs for every value of every cache read).
template <typename T>
T little(const unsigned char* bytes)
{
    if constexpr (std::endian::native == std::endian::little) {
        T value;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    } else {
        return zelsupport::decode<T>(bytes, zelsupport::ByteOrder::little);
    }
}

enum class CacheRead { taken, refused, no_memory };

// The values of a cache, handed to take(first, values, n) in order, a chunk at a time, once the
// cache has proved to be this mesh's (and ready() has made room for them). Refused when the cache is
// of another mesh or file, or incomplete (take may have seen some values then).
template <typename Ready, typename Take>
CacheRead read_cache(const char* path, const CDT_TerrainHead& mesh, const std::string& source, size_t count,
                     Ready&& ready, Take&& take)
{
    if (mesh.rows < 1 || mesh.rows > ZEL_MESH_MAX_ROWS || mesh.columns < 1 || mesh.columns > ZEL_MESH_MAX_COLUMNS)
        return CacheRead::refused;
    if (source.empty() || !path || !*path) return CacheRead::refused;
    FILE* f = std::fopen(path, "rb");
    if (!f) return CacheRead::refused;
    CDT_TerrainHead header;
    bool ok = header.LoadHeaderPtoFile(f) == 1 && header.file_id == kCacheFileId &&
              header.mesh_code == mesh.mesh_code && header.rows == mesh.rows && header.columns == mesh.columns &&
              header.mesh_kind == mesh.mesh_kind;
    // The floats, the trailer, then the exact values, a chunk at a time (no large buffer to fault in
    // on every load).
    const off_t floats = ok ? ftello(f) : -1;
    uint32_t form = 0;
    ok = ok && floats >= 0 && fseeko(f, static_cast<off_t>(sizeof(float) * count), SEEK_CUR) == 0 &&
         trailer_names(f, source) && get_number(f, &form) && (form == kExactFollow || form == kExactTenths);
    const bool tenths = form == kExactTenths;
    ok = ok && (!tenths || fseeko(f, floats, SEEK_SET) == 0);
    if (ok && !ready()) {
        std::fclose(f);
        return CacheRead::no_memory;
    }
    constexpr size_t kChunk = 4096;
    unsigned char bytes[8 * kChunk];
    double values[kChunk];
    const size_t width = tenths ? 4 : 8;
    for (size_t k = 0; ok && k < count; k += kChunk) {
        const size_t n = std::min(count - k, kChunk);
        ok = std::fread(bytes, width, n, f) == n;
        if (!ok) break;
        if (tenths)
            for (size_t i = 0; i < n; ++i) values[i] = from_tenths(little<float>(bytes + 4 * i));
        else
            for (size_t i = 0; i < n; ++i) values[i] = little<double>(bytes + 8 * i);
        take(k, static_cast<const double*>(values), n);
    }
    std::fclose(f);
    return ok ? CacheRead::taken : CacheRead::refused;
}

// Numbers appended to a cache's bytes, little-endian.
template <typename T>
void append(std::string* out, const T* values, size_t n)
{
    const size_t at = out->size();
    out->resize(at + sizeof(T) * n);
    for (size_t k = 0; k < n; ++k)
        zelsupport::encode_little(values[k], reinterpret_cast<unsigned char*>(out->data() + at + sizeof(T) * k));
}

// The header, the values and the trailer, written beside the cache and renamed over it.
bool write_cache(const char* path, CDT_TerrainHead* mesh, const std::string& source, const std::vector<double>& values,
                 bool may_be_tenths)
{
    SourceStamp stamp;
    if (source.empty() || !path || !*path || !stamp_of(source, &stamp) || source.size() > kLongestSourcePath)
        return false;
    char* header = nullptr;
    size_t header_size = 0;
    FILE* f = open_memstream(&header, &header_size);
    if (!f) return false;
    bool ok = mesh->SaveHeaderPtoFile(f) == 1;
    ok = std::fclose(f) == 0 && ok;
    std::string bytes;
    bytes.reserve(header_size + 12 * values.size() + source.size() + 32);
    bytes.append(header ? header : "", ok ? header_size : 0);
    std::free(header);
    if (!ok) return false;
    const size_t at = bytes.size();
    bytes.resize(at + 4 * values.size());
    for (size_t k = 0; k < values.size(); ++k)
        zelsupport::encode_little(static_cast<float>(values[k]), reinterpret_cast<unsigned char*>(&bytes[at + 4 * k]));
    const uint32_t length = static_cast<uint32_t>(source.size());
    append(&bytes, &length, 1);
    bytes += source;
    const int64_t numbers[3] = {stamp.size, stamp.seconds, stamp.nanoseconds};
    append(&bytes, numbers, 3);
    const uint32_t form = may_be_tenths && all_tenths(values) ? kExactTenths : kExactFollow;
    append(&bytes, &form, 1);
    if (form == kExactFollow) append(&bytes, values.data(), values.size());
    // A cache is made again when it is lost or cut: it need not reach the disk before its name.
    return zelsupport::write_remakeable_file(path, bytes);
}

// The point matrix of the mesh's size, kept when it has that size already: true, or false (memory).
// A new one is left unconstructed when the caller sets every point.
bool ensure_points(CDT_TerrainHead* mesh, bool construct)
{
    if (mesh->points.data && mesh->points.rows == mesh->rows + 1 && mesh->points.cols == mesh->columns + 1) return true;
    return internal::allocate_points(mesh, construct) == 1;
}

// "<temporary directory>/<name>" into a buffer of ZEL_PATH_SIZE bytes; empty when it does not fit.
void temporary_file(const std::string& name, char* out)
{
    const std::string path = internal::temporary_path(name);
    out[0] = 0;
    if (path.size() < ZEL_PATH_SIZE) std::memcpy(out, path.c_str(), path.size() + 1);
}

// The matrix has the layout of the cache: (rows + 1) x (columns + 1).
bool cache_layout(const CDT_TerrainHead& m)
{
    return m.points.data && m.rows >= 1 && m.columns >= 1 && m.points.rows == m.rows + 1 &&
           m.points.cols == m.columns + 1;
}

}  // namespace

// ---- the cache header ----

int CDT_TerrainHead::SaveHeaderPtoFile(FILE* stream)
{
    file_id = kCacheFileId;
    bool ok = put_number(stream, file_id) && put_number(stream, mesh_code) && put_number(stream, columns) &&
              put_number(stream, rows);
    for (const Cp_dms* d : {&south_latitude, &west_longitude, &north_latitude, &east_longitude})
        ok = ok && d->write(stream) == 1;
    ok = ok && put_number(stream, sheet_count);
    for (const CDT_ZuyoInfo& s : sheets) ok = ok && s.write(stream) == 1;
    for (int32_t v : {header_number1, header_number2, header_number3, header_number4, header_number5})
        ok = ok && put_number(stream, v);
    ok = ok && put(stream, title, 40) && put(stream, record_flags, sizeof record_flags) && put(stream, &mesh_kind, 1) &&
         latitude_step.write(stream) == 1 && longitude_step.write(stream) == 1;
    return ok ? 1 : 0;
}

int CDT_TerrainHead::LoadHeaderPtoFile(FILE* stream)
{
    bool ok = get_number(stream, &file_id) && get_number(stream, &mesh_code) && get_number(stream, &columns) &&
              get_number(stream, &rows);
    for (Cp_dms* d : {&south_latitude, &west_longitude, &north_latitude, &east_longitude})
        ok = ok && d->read(stream) == 1;
    ok = ok && get_number(stream, &sheet_count);
    for (CDT_ZuyoInfo& s : sheets) ok = ok && s.read(stream) == 1;
    for (int32_t* v : {&header_number1, &header_number2, &header_number3, &header_number4, &header_number5})
        ok = ok && get_number(stream, v);
    std::memset(title, 0, sizeof title);
    ok = ok && get(stream, title, 40) && get(stream, record_flags, sizeof record_flags) && get(stream, &mesh_kind, 1) &&
         latitude_step.read(stream) == 1 && longitude_step.read(stream) == 1;
    return ok ? 1 : 0;
}

int CDT_TerrainHead::LoadHeaderPtoFile(const char* path)
{
    FILE* stream = path ? std::fopen(path, "rb") : nullptr;
    if (!stream) return 0;
    const int rc = LoadHeaderPtoFile(stream);
    std::fclose(stream);
    return rc;
}

// ---- heights and coordinates ----

int CDT_TerrainHead::SavePtzFile(const char* path)
{
    if (!cache_layout(*this)) return 0;
    std::vector<double> values;
    values.reserve(static_cast<size_t>(points.rows) * static_cast<size_t>(points.cols));
    for (int i = 0; i <= rows; ++i)
        for (int j = 0; j <= columns; ++j) values.push_back(points.data[i][j].z);
    return write_cache(path, this, source_, values, true) ? 1 : 0;
}

int CDT_TerrainHead::LoadPtzFile(const char* path)
{
    // Every point is set from the cache, so the matrix is not constructed first; a cache cut short
    // leaves points of no data.
    const size_t per_row = static_cast<size_t>(columns) + 1;
    bool ready = false;
    const CacheRead r = read_cache(
        path, *this, source_, (static_cast<size_t>(rows) + 1) * per_row,
        [&] { return ready = ensure_points(this, false); },
        [&](size_t first, const double* z, size_t n) {
            for (size_t k = first, end = first + n; k < end;) {
                Cp_dbl3* row = points.data[k / per_row];
                for (size_t j = k % per_row; j < per_row && k < end; ++j, ++k, ++z)
                    row[j] = Cp_dbl3(ZEL_UNSET, ZEL_UNSET, *z);
            }
        });
    if (r == CacheRead::refused && ready)
        for (int i = 0; i <= rows; ++i)
            for (int j = 0; j <= columns; ++j) points.data[i][j] = Cp_dbl3();
    return r == CacheRead::taken ? 1 : r == CacheRead::no_memory ? 51 : 0;
}

int CDT_TerrainHead::SavePxyFile(const char* path)
{
    std::vector<double> values;
    const bool laid_out = cache_layout(*this);
    if (laid_out) values.reserve(2 * static_cast<size_t>(points.rows) * static_cast<size_t>(points.cols));
    for (int i = 0; laid_out && i <= rows; ++i)
        for (int j = 0; j <= columns; ++j) {
            values.push_back(points.data[i][j].x);
            values.push_back(points.data[i][j].y);
        }
    if (laid_out && write_cache(path, this, source_, values, false)) return 1;
    ZelWinMsgEj("ERROR:バイナリ･ファイルの作成に失敗\n\n作業は継続します\n%s",
                "ERROR: the binary file could not be created\n\nThe work goes on\n%s", path ? path : "");
    return 0;
}

int CDT_TerrainHead::LoadPxyFile(const char* path)
{
    const size_t per_row = 2 * (static_cast<size_t>(columns) + 1);
    const CacheRead r = read_cache(
        path, *this, source_, (static_cast<size_t>(rows) + 1) * per_row, [&] { return ensure_points(this, true); },
        [&](size_t first, const double* v, size_t n) {
            for (size_t k = first; k < first + n; ++k, ++v) {
                Cp_dbl3& p = points.data[k / per_row][k % per_row / 2];
                (k % 2 ? p.y : p.x) = *v;
            }
        });
    return r == CacheRead::taken ? 1 : 0;
}

void CDT_TerrainHead::XemToPtzName(const char* xem_path, char* out)
{
    const CDT_File file(xem_path);
    std::string name = "_";  // built in steps: gcc 12 warns falsely of "literal" + string temporaries
    name.append(file.name).append("_").append(file.extension).append(".tz2");
    temporary_file(name, out);
}

void CDT_TerrainHead::XemToPxyName(const char* xem_path, int system, int zone, char* out)
{
    const CDT_File file(xem_path);
    char numbers[32];
    std::snprintf(numbers, sizeof numbers, "_%1d_%03d_", system, zone);  // "_%s_%1d_%03d_%s"
    std::string name = "_";
    name.append(file.name).append(numbers).append(file.extension).append(".xy2");
    temporary_file(name, out);
}
