// The binary caches of an Xem file's heights and coordinates in the temporary directory.
//
// Layout (little-endian): the cache header, (rows + 1) x (columns + 1) heights or x, y pairs as
// 32-bit floats, then a trailer: the Xem file the values came from (the length of its absolute
// path in 32 bits, the path, its size, and its modification time in seconds and nanoseconds, 64
// bits each), and the same values again as 64-bit floats, which the loaders take: a 32-bit float
// is up to a quarter of a metre off a UTM northing. A cache is taken only when its trailer names
// the file just read, unchanged since.
#include <sys/stat.h>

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

bool write_trailer(FILE* f, const std::string& source)
{
    SourceStamp s;
    if (!stamp_of(source, &s) || source.size() > kLongestSourcePath) return false;
    return put_number(f, static_cast<uint32_t>(source.size())) && put(f, source.data(), source.size()) &&
           put_number(f, s.size) && put_number(f, s.seconds) && put_number(f, s.nanoseconds);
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

// The values of a cache. False when the cache is of another mesh or file, or incomplete.
bool read_cache(const char* path, const CDT_TerrainHead& mesh, const std::string& source, size_t count,
                std::vector<double>* values)
{
    if (source.empty() || !path || !*path) return false;
    FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    CDT_TerrainHead header;
    bool ok = header.LoadHeaderPtoFile(f) == 1 && header.file_id == kCacheFileId &&
              header.mesh_code == mesh.mesh_code && header.rows == mesh.rows && header.columns == mesh.columns &&
              header.mesh_kind == mesh.mesh_kind;
    ok = ok && fseeko(f, static_cast<off_t>(sizeof(float) * count), SEEK_CUR) == 0 && trailer_names(f, source);
    if (ok) {
        values->resize(count);
        for (size_t k = 0; ok && k < count; ++k) ok = get_number(f, &(*values)[k]);
    }
    std::fclose(f);
    return ok;
}

// The header, the values and the trailer, written beside the cache and renamed over it.
bool write_cache(const char* path, CDT_TerrainHead* mesh, const std::string& source, const std::vector<double>& values)
{
    if (source.empty() || !path || !*path) return false;
    char* bytes = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&bytes, &size);
    if (!f) return false;
    bool ok = mesh->SaveHeaderPtoFile(f) == 1;
    for (size_t k = 0; ok && k < values.size(); ++k) ok = put_number(f, static_cast<float>(values[k]));
    ok = ok && write_trailer(f, source);
    for (size_t k = 0; ok && k < values.size(); ++k) ok = put_number(f, values[k]);
    ok = std::fclose(f) == 0 && ok;
    ok = ok && zelsupport::write_file_atomically(path, std::string(bytes, size));
    std::free(bytes);
    return ok;
}

// The point matrix of the mesh's size, kept when it has that size already: true, or false (memory).
bool ensure_points(CDT_TerrainHead* mesh)
{
    if (mesh->points.data && mesh->points.rows == mesh->rows + 1 && mesh->points.cols == mesh->columns + 1) return true;
    return internal::allocate_points(mesh) == 1;
}

// "<temporary directory>/<name>" into a buffer of ZEL_PATH_SIZE bytes; empty when it does not fit.
void temporary_file(const std::string& name, char* out)
{
    const std::string path = internal::temporary_path(name);
    out[0] = 0;
    if (path.size() < ZEL_PATH_SIZE) std::memcpy(out, path.c_str(), path.size() + 1);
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
    if (!points.data) return 0;
    std::vector<double> values;
    for (int i = 0; i <= rows; ++i)
        for (int j = 0; j <= columns; ++j) values.push_back(GetZ(i, j));
    return write_cache(path, this, source_, values) ? 1 : 0;
}

int CDT_TerrainHead::LoadPtzFile(const char* path)
{
    std::vector<double> values;
    const size_t count = static_cast<size_t>(rows + 1) * static_cast<size_t>(columns + 1);
    if (rows < 1 || columns < 1 || !read_cache(path, *this, source_, count, &values)) return 0;
    if (!ensure_points(this)) return 51;
    size_t k = 0;
    for (int i = 0; i <= rows; ++i)
        for (int j = 0; j <= columns; ++j) SetZonly(i, j, values[k++]);
    return 1;
}

int CDT_TerrainHead::SavePxyFile(const char* path)
{
    std::vector<double> values;
    for (int i = 0; points.data && i <= rows; ++i)
        for (int j = 0; j <= columns; ++j) {
            values.push_back(points.data[i][j].x);
            values.push_back(points.data[i][j].y);
        }
    if (points.data && write_cache(path, this, source_, values)) return 1;
    ZelWinMsgEj("ERROR:バイナリ･ファイルの作成に失敗\n\n作業は継続します\n%s",
                "ERROR: the binary file could not be created\n\nThe work goes on\n%s", path ? path : "");
    return 0;
}

int CDT_TerrainHead::LoadPxyFile(const char* path)
{
    std::vector<double> values;
    const size_t count = 2 * static_cast<size_t>(rows + 1) * static_cast<size_t>(columns + 1);
    if (rows < 1 || columns < 1 || !read_cache(path, *this, source_, count, &values)) return 0;
    if (!ensure_points(this)) return 0;
    size_t k = 0;
    for (int i = 0; i <= rows; ++i)
        for (int j = 0; j <= columns; ++j, k += 2) SetXYonly(i, j, values[k], values[k + 1]);
    return 1;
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
