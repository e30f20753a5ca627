#pragma once
// Internal: the value block of a lattice file: rows x columns doubles after the header, in the byte
// order of the head's code. Offsets are 64-bit (a block passes 2 GiB at about 16,400 x 16,400 nodes).
#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "zelcommon/dtm.h"
#include "zelcommon/language.h"
#include "zelsupport/byte_order.h"

namespace internal {

inline bool lattice_order(int code, zelsupport::ByteOrder* order)
{
    if (code == 16)
        *order = zelsupport::ByteOrder::little;
    else if (code == 17)
        *order = zelsupport::ByteOrder::big;
    else
        return false;
    return true;
}

inline int64_t value_offset(const Cp_lattice_head& h, int row, int column)
{
    return static_cast<int64_t>(h.data_offset) +
           (static_cast<int64_t>(row) * h.columns + column) * static_cast<int64_t>(sizeof(double));
}

// count stored values of one row from first (all inside the grid) into out: 1, or 40.
inline int read_values(FILE* fp, const Cp_lattice_head& h, int row, int first, int count, double* out)
{
    zelsupport::ByteOrder order;
    if (!fp || h.data_offset < 0 || !lattice_order(h.byte_order, &order)) return ZEL_READ_FAILED;
    if (count <= 0) return ZEL_OK;
    if (fseeko(fp, static_cast<off_t>(value_offset(h, row, first)), SEEK_SET) != 0) return ZEL_READ_FAILED;
    unsigned char bytes[4096];
    for (int done = 0; done < count;) {
        const int n = count - done < 512 ? count - done : 512;
        if (std::fread(bytes, 8, static_cast<size_t>(n), fp) != static_cast<size_t>(n)) return ZEL_READ_FAILED;
        for (int i = 0; i < n; ++i) out[done + i] = zelsupport::decode<double>(bytes + 8 * i, order);
        done += n;
    }
    return ZEL_OK;
}

// count values into one row of the block from first: 1, or 41.
inline int write_values(FILE* fp, const Cp_lattice_head& h, int row, int first, int count, const double* in)
{
    zelsupport::ByteOrder order;
    if (!fp || !lattice_order(h.byte_order, &order)) return ZEL_WRITE_FAILED;
    if (fseeko(fp, static_cast<off_t>(value_offset(h, row, first)), SEEK_SET) != 0) return ZEL_WRITE_FAILED;
    unsigned char bytes[4096];
    for (int done = 0; done < count;) {
        const int n = count - done < 512 ? count - done : 512;
        for (int i = 0; i < n; ++i) {
            if (order == zelsupport::ByteOrder::little) {
                zelsupport::encode_little(in[done + i], bytes + 8 * i);
            } else {
                unsigned char le[8];
                zelsupport::encode_little(in[done + i], le);
                for (int b = 0; b < 8; ++b) bytes[8 * i + b] = le[7 - b];
            }
        }
        if (std::fwrite(bytes, 8, static_cast<size_t>(n), fp) != static_cast<size_t>(n)) return ZEL_WRITE_FAILED;
        done += n;
    }
    return ZEL_OK;
}

// Whether the file holds the head's whole value block (a stream of unknown size is given the benefit).
bool block_in_file(const Cp_lattice_head& h, FILE* fp);

// An open file for a path overload, closed on every path out.
class OpenFile {
public:
    OpenFile(const char* path, const char* mode) : fp_(path ? std::fopen(path, mode) : nullptr) {}
    ~OpenFile()
    {
        if (fp_) std::fclose(fp_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    FILE* get() const { return fp_; }

private:
    FILE* fp_;
};

}  // namespace internal
