// The lattice file (id 2042): the tagged header, then the value block right after its end tag.
#include <sys/stat.h>
#include <sys/types.h>

#include <cmath>

#include "dtm/lattice_frame.h"
#include "dtm/lattice_value_block.h"
#include "projectfiles/tagged_file_io.h"
#include "zelcommon/dtm.h"
#include "zelcommon/tagged_file.h"

using internal::OpenFile;
using internal::TaggedFile;

namespace {

// Writes and reads a lattice head as tagged records, and its node values as a block of rows that
// starts where the header ends. Writing or reading the header stores that end in data_offset,
// which the row calls depend on, so a header call has to come before them. Header reads collect
// into a temporary head and reach the object only once the tags are done. The path overloads open
// the file and hand it to the FILE overloads. Reading the whole block first checks the file's
// size, then allocates, then goes row by row.
constexpr int32_t kOriginX = 24001, kOriginY = 24002, kColumnX = 24003, kColumnY = 24004;
constexpr int32_t kRowX = 24012, kRowY = 24013, kDx = 24005, kDy = 24006;
constexpr int32_t kColumns = 24007, kRows = 24008, kKind = 24014, kExtra1 = 24015, kExtra2 = 24016;
constexpr int32_t kOrder = 24017, kExtraFloat = 24018, kDropped1 = 24009, kDropped2 = 24010;
// Only a head of this kind gets the two extra records when written; reading accepts them with any
// kind.
constexpr int32_t kKindWithExtras = 11;

// The file's size, or -1 when it cannot be learnt.
int64_t file_size(FILE* fp)
{
    struct stat st;
    // st_size tells nothing useful for a pipe or a device, so those give -1 and block_in_file()
    // then lets them through unchecked.
    if (fstat(fileno(fp), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<int64_t>(st.st_size);
}

}  // namespace

int Cp_lattice_head::write(FILE* fp)
{
    if (!fp) return ZEL_WRITE_FAILED;
    // The code describes the value block only: the tags go out little-endian whichever code is
    // set. Any other code is replaced in the object itself, so rows written later follow the same
    // order as the header says.
    if (byte_order != 16 && byte_order != 17) byte_order = 16;
    TaggedFile f(fp, zelsupport::ByteOrder::little);
    if (f.write_header(ZEL_FILEID_LATTICE_DTM) != ZEL_OK) return ZEL_WRITE_FAILED;
    // A record is written only if the one before it succeeded. The result of the chain is dropped
    // here, and the ok() test below decides for all of them.
    f.record(kOriginX, origin_x) && f.record(kOriginY, origin_y) && f.record(kColumnX, column_x) &&
        f.record(kColumnY, column_y) && f.record(kRowX, row_x) && f.record(kRowY, row_y) && f.record(kDx, dx) &&
        f.record(kDy, dy) && f.record(kColumns, columns) && f.record(kRows, rows) && f.record(kKind, value_kind);
    if (value_kind == kKindWithExtras) f.record(kExtra1, extra_value1) && f.record(kExtra2, extra_value2);
    f.record(kOrder, byte_order) && f.record(kExtraFloat, extra_float) && f.write_tag(ZEL_END_TAG);
    if (!f.ok()) return ZEL_WRITE_FAILED;
    // Row 0 starts right behind the end tag. The offset is kept in 32 bits, so a header ending
    // beyond INT32_MAX fails instead of being cut to a wrong position.
    const off_t end = ftello(fp);
    if (end < 0 || end > INT32_MAX) return ZEL_WRITE_FAILED;
    data_offset = static_cast<int32_t>(end);
    return ZEL_OK;
}

int Cp_lattice_head::write_row(FILE* fp, int row, const double* row_values) const
{
    // A row outside the grid writes nothing and gives 0, which is neither ZEL_OK nor one of the
    // error codes used below.
    if (row < 0 || row >= rows) return 0;
    if (data_offset < 0 || columns <= 0 || !row_values) return ZEL_MALFORMED;
    return internal::write_values(fp, *this, row, 0, columns, row_values);
}

int Cp_lattice_head::write_row(FILE* fp, int row) const
{
    if (row < 0 || row >= rows) return 0;
    if (!values) return ZEL_MALFORMED;
    return write_row(fp, row, values[row]);
}

int Cp_lattice_head::read(FILE* fp)
{
    if (!fp) return ZEL_READ_FAILED;
    TaggedFile f(fp, zelsupport::ByteOrder::little);
    int rc = f.read_header(ZEL_FILEID_LATTICE_DTM);
    if (rc != ZEL_OK) return rc;

    Cp_lattice_head h;  // what the file says, kept only when the header is whole (or at an unknown tag)
    // Without an order record the values are taken to be in the same order as the tags; a kOrder
    // record overrides this.
    h.byte_order = f.order() == zelsupport::ByteOrder::little ? 16 : 17;
    h.value_kind = 12;
    bool unknown = false;
    for (;;) {
        int32_t tag;
        // Running out of bytes between two tags is a failure too, so a header cut there is not
        // taken for a finished one.
        if (!f.read_tag(tag)) return ZEL_READ_FAILED;
        if (tag == ZEL_END_TAG) break;
        int32_t dropped;
        switch (tag) {
            case kOriginX:
                f.read(h.origin_x);
                break;
            case kOriginY:
                f.read(h.origin_y);
                break;
            case kColumnX:
                f.read(h.column_x);
                break;
            case kColumnY:
                f.read(h.column_y);
                break;
            case kRowX:
                f.read(h.row_x);
                break;
            case kRowY:
                f.read(h.row_y);
                break;
            case kDx:
                f.read(h.dx);
                break;
            case kDy:
                f.read(h.dy);
                break;
            case kColumns:
                f.read(h.columns);
                break;
            case kRows:
                f.read(h.rows);
                break;
            case kKind:
                f.read(h.value_kind);
                break;
            case kExtra1:
                f.read(h.extra_value1);
                break;
            case kExtra2:
                f.read(h.extra_value2);
                break;
            case kOrder:
                f.read(h.byte_order);
                break;
            case kExtraFloat:
                f.read(h.extra_float);
                break;
            case kDropped1:
            case kDropped2:
                // Read only to step over the four bytes; without these cases the two tags would
                // count as unknown and end the header.
                f.read(dropped);
                break;
            default:
                // The length of an unknown record cannot be told, so nothing behind it can be
                // found. Reading stops just after the tag number, and that position becomes
                // data_offset.
                unknown = true;
        }
        if (!f.ok()) return ZEL_READ_FAILED;
        if (unknown) break;
    }
    const off_t end = ftello(fp);
    if (end < 0 || end > INT32_MAX) return ZEL_READ_FAILED;
    // An unknown tag may come before the sizes and spacings, so the grid is checked only after a
    // proper end tag.
    if (!unknown && (!internal::valid_grid(h) || (h.byte_order != 16 && h.byte_order != 17))) return ZEL_MALFORMED;

    // Values held for another grid no longer describe anything.
    if (values && (h.rows != rows || h.columns != columns)) release();
    set(h.origin_x, h.origin_y, h.column_x, h.column_y, h.row_x, h.row_y, h.dx, h.dy, h.columns, h.rows);
    // set() takes the geometry only. A new header field needs its own copy here, besides a case
    // above and a record in write().
    value_kind = h.value_kind;
    extra_value1 = h.extra_value1;
    extra_value2 = h.extra_value2;
    byte_order = h.byte_order;
    extra_float = h.extra_float;
    data_offset = static_cast<int32_t>(end);
    return unknown ? ZEL_UNKNOWN_TAG : ZEL_OK;
}

int Cp_lattice_head::read(const char* path)
{
    OpenFile file(path, "rb");
    if (!file.get()) return ZEL_CANNOT_OPEN;
    return read(file.get());
}

int Cp_lattice_head::read_row(FILE* fp, int row, double* out) const
{
    // The caller's array must hold columns values. Outside the grid the file is not touched and
    // the row reads as undefined nodes, which is no error.
    if (row < 0 || row >= rows) {
        for (int c = 0; c < columns; ++c) out[c] = ZEL_UNSET;
        return ZEL_OK;
    }
    return internal::read_values(fp, *this, row, 0, columns, out);
}

int Cp_lattice_head::read_row(const char* path, int row, double* out) const
{
    OpenFile file(path, "rb");
    if (!file.get()) return ZEL_CANNOT_OPEN;
    return read_row(file.get(), row, out);
}

// Fills the head's own row. The first call allocates the whole grid, so rows not read yet hold
// ZEL_UNSET.
int Cp_lattice_head::read_row(FILE* fp, int row)
{
    if (!values && !alloc()) return ZEL_NO_MEMORY;
    if (row < 0 || row >= rows) return ZEL_OK;
    return read_row(fp, row, values[row]);
}

int Cp_lattice_head::read_row(const char* path, int row)
{
    OpenFile file(path, "rb");
    if (!file.get()) return ZEL_CANNOT_OPEN;
    return read_row(file.get(), row);
}

namespace internal {

bool block_in_file(const Cp_lattice_head& h, FILE* fp)
{
    if (!fp || !valid_grid(h) || h.data_offset < 0) return false;
    const int64_t size = file_size(fp);
    // Node (rows, 0) would come just behind the last value, so its offset is the least size the
    // file can have: for 4 x 3 doubles, 96 bytes past data_offset.
    return size < 0 || value_offset(h, h.rows, 0) <= size;
}

}  // namespace internal

int zel_lattice_in_file(const Cp_lattice_head* head, const char* path)
{
    OpenFile file(path, "rb");
    if (!file.get()) return ZEL_CANNOT_OPEN;
    return internal::block_in_file(*head, file.get()) ? ZEL_OK : ZEL_READ_FAILED;
}

int Cp_lattice_head::read_all(FILE* fp)
{
    // The whole block must be in the file before anything is allocated for it.
    if (!internal::block_in_file(*this, fp)) return ZEL_READ_FAILED;
    if (!values && !alloc()) return ZEL_NO_MEMORY;
    for (int r = 0; r < rows; ++r) {
        const int rc = read_row(fp, r, values[r]);
        // The rows read before the failure stay filled and the table stays allocated until
        // release().
        if (rc != ZEL_OK) return rc;
    }
    return ZEL_OK;
}

int Cp_lattice_head::read_all(const char* path)
{
    OpenFile file(path, "rb");
    if (!file.get()) return ZEL_CANNOT_OPEN;
    return read_all(file.get());
}
