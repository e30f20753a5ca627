// zel.image: tiled images as numpy arrays through the library's header, block access and
// rectangle reads; new images written block by block (1995 generation) with their index. The
// kernels return the library's codes; the Python side raises.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bindings.h"
#include "zelcommon/language.h"
#include "zelcommon/tiled_image.h"
#include "zelsupport/replacing_file.h"

namespace zelpy {

namespace {

// An open image: its stream, header and block access.
struct OpenImage {
    // Null until fopen succeeds, which is how the destructor knows whether there is a stream to
    // close.
    FILE* stream = nullptr;
    Cp_ppt_head head;
    Cp_blk_access access;
    // Runs on each way out of read_image, so the early returns there need no clean-up of their
    // own. The access was set up from the address of the head, so it is released before the head.
    // Pass an OpenImage by reference, as read_rect takes it, since this object owns the stream.
    ~OpenImage()
    {
        if (stream) std::fclose(stream);
        access.release();
        head.release();
    }
    // 1, or the code of what failed (42 cannot open; 44 an index file; the reader's codes).
    int open(const std::string& path)
    {
        stream = std::fopen(path.c_str(), "rb");
        if (!stream) return ZEL_CANNOT_OPEN;
        int rc = head.read(stream);
        if (rc != ZEL_OK) return rc;
        // An index file has a header that reads like an image's, so its version is what tells it
        // apart. It is refused before block access is set up; read_index is the way to its pixels.
        if (head.version == PPT_INDEX_1994 || head.version == PPT_INDEX_1995) return ZEL_WRONG_FILE;
        return access.set(&head);
    }
};

// Copies the fields into Python objects, so the dict stays valid after the head is released. Text
// goes out as bytes, which leaves the choice of encoding to the Python side. read_header adds the
// two entries that are not in this struct.
py::dict header_of(const PPT_IMAGE_Head& h)
{
    py::dict d;
    d["version"] = h.version;
    // The original size is the picture itself; the stored size below is the raster rounded up to
    // whole blocks, as write_pixels computes it.
    d["rows"] = h.original_nrows;
    d["cols"] = h.original_ncols;
    d["stored_rows"] = h.nrows;
    d["stored_cols"] = h.ncols;
    d["bands"] = h.nbands;
    d["bits"] = h.nbits;
    d["ulmap_x"] = static_cast<double>(h.ulmap_x);
    d["ulmap_y"] = static_cast<double>(h.ulmap_y);
    d["dim_x"] = static_cast<double>(h.dim_x);
    d["dim_y"] = static_cast<double>(h.dim_y);
    // A text may fill its field to the last byte with no terminator (set_text allows that), so the
    // field size goes along as the limit.
    d["camera"] = py::bytes(text_of(h.camera, sizeof h.camera));
    d["exposure"] = py::bytes(text_of(h.exposure, sizeof h.exposure));
    d["digitized"] = py::bytes(text_of(h.digitized, sizeof h.digitized));
    d["rectified"] = h.rectified;
    d["color_table"] = h.color_table;
    d["byte_order"] = h.byte_order == 17 ? "big" : "little";
    py::object affine = py::none();
    // The row table is tested for null before pp_affin_given looks at the head; without a given
    // affine the entry is None.
    if (h.affin && pp_affin_given(&h)) {
        F64 a({py::ssize_t{2}, py::ssize_t{3}});
        // k runs through the 2 x 3 matrix row by row: k = 4 takes h.affin[1][1].
        for (int k = 0; k < 6; ++k) a.mutable_data()[k] = h.affin[k / 3][k % 3];
        affine = std::move(a);
    }
    d["affine"] = affine;
    return d;
}

// (code, header dict or None)
py::tuple read_header(const py::bytes& path)
{
    Cp_ppt_head head;
    const int rc = head.read(std::string(path).c_str());
    py::object out = rc == ZEL_OK ? py::object(header_of(head)) : py::none();
    if (rc == ZEL_OK) {
        // d refers to the same dict as out, so the two entries added here appear in the returned
        // object.
        py::dict d = out;
        d["index_offset"] = head.index_loc;
        d["source"] = py::bytes(text_of(head.input_path, sizeof head.input_path));
    }
    head.release();
    return py::make_tuple(rc, out);
}

// The rectangle rows x cols from (row0, col0) as an array (rows, cols, bands) of uint8 or, with
// wide, uint16; pixels outside the image are the fill value. (code, array or None, unreadable blocks)
template <typename T>
py::tuple read_rect(OpenImage& im, int row0, int col0, int rows, int cols)
{
    // The plane arrays have three slots, and the second and third go to the library just when
    // there are three bands.
    const int bands = im.access.nbands;
    std::vector<T> planes[3];
    std::vector<T*> ptrs[3];
    for (int b = 0; b < bands; ++b) {
        planes[b].resize(static_cast<size_t>(rows) * cols);
        ptrs[b].resize(static_cast<size_t>(rows));
        // The library wants a table of row pointers, while the plane is one contiguous run: with
        // 500 columns, row 2 starts at element 1000.
        for (int r = 0; r < rows; ++r) ptrs[b][r] = planes[b].data() + static_cast<size_t>(r) * cols;
    }
    T** p1 = bands == 3 ? ptrs[1].data() : nullptr;
    T** p2 = bands == 3 ? ptrs[2].data() : nullptr;
    int unreadable = 0, rc;
    {
        // Other Python threads may run during the disk read. Nothing in this block may touch a
        // Python object; the numpy array is made after the GIL is back.
        py::gil_scoped_release release;
        rc = ppt_read_clip_buffer(im.stream, &im.access, row0, col0, rows, cols, ptrs[0].data(), p1, p2, 0, nullptr,
                                  &unreadable);
    }
    if (rc != ZEL_OK) return py::make_tuple(rc, py::none(), unreadable);
    // The stored raster runs on to whole blocks; past the picture a window shows the fill value,
    // as it does past the raster.
    const T fill = sizeof(T) == 2 && im.access.nbits == 16 ? T(PPT_FILL << 8) : T(PPT_FILL);
    // Overwrites what lies below or to the right of the picture. With 1000 original rows and row0
    // = 990, window rows from r = 10 on become fill. Positions before row 0 or column 0 do not
    // meet the test and keep what the library put there.
    for (int b = 0; b < bands; ++b)
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                if (row0 + r >= im.access.original_nrows || col0 + c >= im.access.original_ncols)
                    planes[b][static_cast<size_t>(r) * cols + c] = fill;
    py::array_t<T> out({py::ssize_t{rows}, py::ssize_t{cols}, py::ssize_t{bands}});
    T* o = out.mutable_data();
    const size_t n = static_cast<size_t>(rows) * cols;
    // Interleaves the separate planes: pixel i, counted row by row, gives its bands one after
    // another, which is the order of a (rows, cols, bands) array.
    for (size_t i = 0; i < n; ++i)
        for (int b = 0; b < bands; ++b) *o++ = planes[b][i];
    return py::make_tuple(rc, out, unreadable);
}

// window: (row0, col0, rows, cols), or rows < 0 for the whole picture.
py::tuple read_image(const py::bytes& path, int row0, int col0, int rows, int cols)
{
    OpenImage im;
    int rc = im.open(std::string(path));
    if (rc != ZEL_OK) return py::make_tuple(rc, py::none(), 0);
    // The negative row count has to be replaced before the test for an empty window, and row0 and
    // col0 are ignored in this case.
    if (rows < 0) {
        row0 = col0 = 0;
        rows = im.access.original_nrows;
        cols = im.access.original_ncols;
    }
    if (rows == 0 || cols == 0) {
        // No pixels: an empty array of the image's bands (the library has nothing to read).
        py::array out = im.access.nbits == 16 ? py::array(py::array_t<uint16_t>({py::ssize_t{rows}, py::ssize_t{cols},
                                                                                 py::ssize_t{im.access.nbands}}))
                                              : py::array(py::array_t<uint8_t>({py::ssize_t{rows}, py::ssize_t{cols},
                                                                                py::ssize_t{im.access.nbands}}));
        return py::make_tuple(ZEL_OK, out, 0);
    }
    // The element type follows the stored bit depth, because the row pointers handed to the
    // library are of that type.
    return im.access.nbits == 16 ? read_rect<uint16_t>(im, row0, col0, rows, cols)
                                 : read_rect<uint8_t>(im, row0, col0, rows, cols);
}

// Owns the head of an image being written, so that it is released also when set_text throws. The
// constructor cannot return a code, so test ok before using the fields.
struct NewHead {
    Cp_ppt_head head;
    bool ok;
    NewHead() : ok(head.alloc(0) == ZEL_OK) {}
    ~NewHead() { head.release(); }
};

void set_text(char* field, size_t size, const std::string& text)
{
    // A text of exactly the field's size is accepted and then has no terminating zero. The check
    // comes before the field is touched, and the exception reaches Python as a ValueError.
    if (text.size() > size)
        throw py::value_error("'" + text + "' is longer than its " + std::to_string(size) + " bytes");
    // Clears the rest of the field, so that no stray bytes follow a short text into the file.
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), text.size());
}

// pixels: (rows, cols, bands) C-contiguous uint8 or uint16. affine: (2, 3) or empty.
// (code, errno): 1 written with its index; else the failing step's code.
template <typename T>
py::tuple write_pixels(const std::string& path, const py::array_t<T, py::array::c_style>& pixels, double ulmap_x,
                       double ulmap_y, double dim_x, double dim_y, const std::string& camera, const F64& affine)
{
    // A one-band picture must arrive with its band axis, as (rows, cols, 1); two-dimensional
    // arrays are refused here.
    if (pixels.ndim() != 3 || (pixels.shape(2) != 1 && pixels.shape(2) != 3))
        throw py::value_error("the pixels must be (rows, cols) or (rows, cols, 3)");
    const py::ssize_t rows = pixels.shape(0), cols = pixels.shape(1), bands = pixels.shape(2);
    if (rows < 1 || cols < 1) throw py::value_error("an image needs one pixel or more");
    // Tested before the sizes are rounded up and cast to int32_t below.
    if (rows > PPT_MAX_SIDE || cols > PPT_MAX_SIDE)
        throw py::value_error("a tiled image holds at most " + std::to_string(PPT_MAX_SIDE) + " pixels a side");
    NewHead made;
    if (!made.ok) throw std::bad_alloc();
    Cp_ppt_head& h = made.head;
    h.version = PPT_IMAGE_1995;
    h.nbands = static_cast<int32_t>(bands);
    h.nbits = 8 * static_cast<int32_t>(sizeof(T));
    h.original_ncols = static_cast<int32_t>(cols);
    h.original_nrows = static_cast<int32_t>(rows);
    // Rounds up to whole blocks by integer division. If the block side were 256, 1000 columns
    // would give (1000 + 255) / 256 = 4 blocks, so 1024; 1024 columns would stay 1024.
    h.ncols = static_cast<int32_t>((cols + PPT_BLOCK_SIZE_1995 - 1) / PPT_BLOCK_SIZE_1995 * PPT_BLOCK_SIZE_1995);
    h.nrows = static_cast<int32_t>((rows + PPT_BLOCK_SIZE_1995 - 1) / PPT_BLOCK_SIZE_1995 * PPT_BLOCK_SIZE_1995);
    h.ulmap_x = static_cast<float>(ulmap_x);
    h.ulmap_y = static_cast<float>(ulmap_y);
    h.dim_x = static_cast<float>(dim_x);
    h.dim_y = static_cast<float>(dim_y);
    set_text(h.camera, sizeof h.camera, camera);
    // An affine that does not have six elements counts as not given, and the six coefficients are
    // then marked ZEL_UNSET.
    for (int k = 0; k < 6; ++k) h.affin[k / 3][k % 3] = affine.size() == 6 ? affine.data()[k] : ZEL_UNSET;

    int rc = ZEL_OK, err = 0;
    {
        // From here to the end of the block no Python object may be made or raised on purpose; the
        // outcome is carried out in rc and err. The source array is kept alive by the caller's
        // reference.
        py::gil_scoped_release release;
        zelsupport::ReplacingFile file(path.c_str());
        Cp_blk_access access;
        if (!file.stream()) {
            // The file's own error is preferred, with errno as the fallback when it holds none.
            rc = ZEL_CANNOT_CREATE, err = file.error() ? file.error() : errno;
        } else if (h.write(file.stream()) != ZEL_OK) {
            rc = ZEL_WRITE_FAILED, err = errno;
        } else if ((rc = access.set(&h)) == ZEL_OK) {
            const T* src = pixels.data();
            std::vector<T> block(access.block_bytes);
            const int bw = access.block_width, bh = access.block_height;
            // Both loop conditions test rc, so the first failed block ends the inner and the outer
            // loop.
            for (int br = 0; rc == ZEL_OK && br < access.block_rows; ++br)
                for (int bc = 0; rc == ZEL_OK && bc < access.block_cols; ++bc) {
                    // Padding past the picture stays 0.
                    std::fill(block.begin(), block.end(), T{0});
                    const py::ssize_t r0 = py::ssize_t{br} * bh, c0 = py::ssize_t{bc} * bw;
                    // Blocks at the right and bottom edges are filled in part. With 1000 columns
                    // and a block width of 256, block column 3 starts at c0 = 768 and takes nc =
                    // 232 columns.
                    const py::ssize_t nr = std::min<py::ssize_t>(bh, rows - r0),
                                      nc = std::min<py::ssize_t>(bw, cols - c0);
                    // Source rows lie cols * bands elements apart but block rows bw * bands apart,
                    // so the copy goes row by row.
                    for (py::ssize_t r = 0; r < nr; ++r)
                        std::copy_n(src + ((r0 + r) * cols + c0) * bands, nc * bands,
                                    block.data() + static_cast<size_t>(r) * bw * bands);
                    rc = ppt_write_block95(file.stream(), &access, br, bc, block.data());
                    // errno is saved at once, because the release below could change it.
                    if (rc != ZEL_OK) err = errno;
                }
            access.release();
            // The commit comes after the last block and is left out when one failed, so an
            // incomplete image is not committed.
            if (rc == ZEL_OK && !file.commit()) rc = ZEL_WRITE_FAILED, err = file.error();
        }
        // The index is built from the path, so the image must be committed first. If this step
        // fails, its code is returned although the image is already in place.
        if (rc == ZEL_OK) {
            int unreadable = 0;
            rc = ppt_create_index(path.c_str(), nullptr, &unreadable);
            if (rc != ZEL_OK) err = errno;
        }
    }
    return py::make_tuple(rc, err);
}

py::tuple write_image(const py::bytes& path, const py::array& pixels, double ulmap_x, double ulmap_y, double dim_x,
                      double dim_y, const std::string& camera, const F64& affine)
{
    const std::string p(path);
    // The element type must match exactly; other types are refused below, not converted. The cast
    // then yields C-contiguous data, copying a strided view if needed, because write_pixels
    // computes offsets from the raw pointer.
    if (py::isinstance<py::array_t<uint16_t>>(pixels))
        return write_pixels<uint16_t>(p, pixels.cast<py::array_t<uint16_t, py::array::c_style>>(), ulmap_x, ulmap_y,
                                      dim_x, dim_y, camera, affine);
    if (py::isinstance<py::array_t<uint8_t>>(pixels))
        return write_pixels<uint8_t>(p, pixels.cast<py::array_t<uint8_t, py::array::c_style>>(), ulmap_x, ulmap_y,
                                     dim_x, dim_y, camera, affine);
    throw py::value_error("the pixels must be uint8 or uint16");
}

// (code, index (size, size, bands) uint8 or None)
py::tuple read_index(const py::bytes& path)
{
    const std::string p(path);
    Cp_ppt_head head;
    int rc = head.read(p.c_str());
    py::object out = py::none();
    // The mirror of the test in OpenImage::open: here an ordinary image is the wrong file.
    if (rc == ZEL_OK && head.version != PPT_INDEX_1994 && head.version != PPT_INDEX_1995) rc = ZEL_WRONG_FILE;
    if (rc == ZEL_OK) {
        const int size = ppt_index_size(head.version), bands = head.nbands;
        // The new array's contents are undefined until the read fills it, so it is moved to out
        // just on success.
        py::array_t<uint8_t> a({py::ssize_t{size}, py::ssize_t{size}, py::ssize_t{bands}});
        FILE* f = std::fopen(p.c_str(), "rb");
        rc = f ? ppt_read_index(f, a.mutable_data(), static_cast<int64_t>(size) * size * bands) : ZEL_CANNOT_OPEN;
        if (f) std::fclose(f);
        if (rc == ZEL_OK) out = std::move(a);
    }
    head.release();
    return py::make_tuple(rc, out);
}

}  // namespace

void bind_image(py::module_& m)
{
    // Paths are taken as bytes: a Python str is refused by the binding, so the caller encodes it
    // first.
    m.def("image_read_header", &read_header, py::arg("path"));
    m.def("image_read", &read_image, py::arg("path"), py::arg("row0"), py::arg("col0"), py::arg("rows"),
          py::arg("cols"));
    m.def("image_write", &write_image, py::arg("path"), py::arg("pixels"), py::arg("ulmap_x"), py::arg("ulmap_y"),
          py::arg("dim_x"), py::arg("dim_y"), py::arg("camera"), py::arg("affine"));
    m.def("image_read_index", &read_index, py::arg("path"));
    m.def("image_index_path", [](const py::bytes& path) -> py::object {
        char out[PPT_NAME_SIZE] = "";
        // A false result means that no index name could be made from the path, which Python sees
        // as None.
        if (!pp_index_image_name(std::string(path).c_str(), out)) return py::none();
        return py::bytes(out);
    });
}

}  // namespace zelpy
