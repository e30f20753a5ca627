// The header record: its heap members, clearing and copying, and the generation table.
#include <cstdlib>
#include <cstring>

#include "tiledimage/tiled_internal.h"
#include "zelcommon/language.h"
#include "zelcommon/strings_matrix.h"
#include "zelcommon/tiled_image.h"

namespace {

const char kNoMemory[] = "メモリー・アロケーションに失敗.\n";

double** alloc_affin() { return dmatrix(1, 2); }

unsigned char* alloc_colour() { return static_cast<unsigned char*>(std::calloc(256, 1)); }

// Allocates only the tables that are missing. After a failure those obtained stay in the header,
// where a release will free them.
bool ensure_colour_table(PPT_IMAGE_Head& h)
{
    if (!h.red) h.red = alloc_colour();
    if (!h.green) h.green = alloc_colour();
    if (!h.blue) h.blue = alloc_colour();
    return h.red && h.green && h.blue;
}

// Every field of source into dest; dest keeps (or gets) heap members of its own.
int copy_fields(PPT_IMAGE_Head& dest, const PPT_IMAGE_Head& source)
{
    if (&dest == &source) return ZEL_OK;
    // dest's own pointers are set aside because the struct assignment below overwrites them with
    // source's. Without putting them back, dest's memory would leak and both headers would free
    // the same blocks.
    double** affin = dest.affin ? dest.affin : alloc_affin();
    unsigned char* colour[3] = {dest.red, dest.green, dest.blue};
    dest = source;
    dest.affin = affin;
    dest.red = colour[0];
    dest.green = colour[1];
    dest.blue = colour[2];
    // Checked only after the pointers are restored, so dest can be released even when this fails.
    if (!affin) return ZEL_NO_MEMORY;
    // A source without a matrix yields unset values, so no old numbers of dest remain.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) affin[r][c] = source.affin ? source.affin[r][c] : ZEL_UNSET;
    // Without the flag the bytes in dest's tables stay as they were; only the flag itself has been
    // copied.
    if (source.color_table == PPT_COLOR_TABLE && source.red && source.green && source.blue) {
        if (!ensure_colour_table(dest)) return ZEL_NO_MEMORY;
        std::memcpy(dest.red, source.red, 256);
        std::memcpy(dest.green, source.green, 256);
        std::memcpy(dest.blue, source.blue, 256);
    }
    return ZEL_OK;
}

void clear_input_record(Cp_ppt_head& h)
{
    std::memset(h.input_path, 0, sizeof h.input_path);
    // -1 stands for no source record, since 0 could be a real size or time.
    h.input_mtime = -1;
    h.input_size = -1;
}

}  // namespace

// Returns -1 for a version of neither generation, so callers must check before using it as a size.
int ppt_block_height(int version)
{
    if (internal::ppt::is_1994(version)) return PPT_BLOCK_SIZE_1994;
    if (internal::ppt::is_1995(version)) return PPT_BLOCK_SIZE_1995;
    return -1;
}

int ppt_block_width(int version) { return ppt_block_height(version); }

int ppt_index_size(int version)
{
    if (internal::ppt::is_1994(version)) return PPT_INDEX_SIZE_1994;
    if (internal::ppt::is_1995(version)) return PPT_INDEX_SIZE_1995;
    return -1;
}

// Always provides the colour tables but leaves the flag at 0. Members that already exist are
// reused, so the header's pointers must be valid or null on entry.
int ppt_alloc_img_head(PPT_IMAGE_Head* h)
{
    if (!h->affin) h->affin = alloc_affin();
    if (!h->affin || !ensure_colour_table(*h)) {
        std::fputs(kNoMemory, stderr);
        return ZEL_NO_MEMORY;
    }
    h->color_table = 0;
    // Zeroed here because ppt_clear_img_head clears the tables only while the colour flag is set.
    std::memset(h->red, 0, 256);
    std::memset(h->green, 0, 256);
    std::memset(h->blue, 0, 256);
    ppt_clear_img_head(h);
    h->version = PPT_IMAGE_1994;
    h->byte_order = 16;
    return ZEL_OK;
}

// Leaves version, byte_order and color_table alone; the two alloc functions set them themselves.
// Missing heap members are skipped.
void ppt_clear_img_head(PPT_IMAGE_Head* h)
{
    h->nrows = h->ncols = h->original_nrows = h->original_ncols = 0;
    h->nbands = h->nbits = 0;
    h->ulmap_x = h->ulmap_y = h->dim_x = h->dim_y = 0;
    if (h->affin)
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c) h->affin[r][c] = 0;
    std::memset(h->camera, 0, sizeof h->camera);
    std::memset(h->exposure, 0, sizeof h->exposure);
    std::memset(h->digitized, 0, sizeof h->digitized);
    h->rectified = 0;
    h->index_loc = 0;
    if (h->color_table == PPT_COLOR_TABLE)
        for (unsigned char* table : {h->red, h->green, h->blue})
            if (table) std::memset(table, 0, 256);
}

// Pointers are nulled after freeing, so a second release does nothing. The plain fields keep their
// values and can still be read.
void ppt_relse_img_head(PPT_IMAGE_Head* h)
{
    if (h->affin) free_dmatrix(h->affin, 1, 2);
    h->affin = nullptr;
    for (unsigned char** table : {&h->red, &h->green, &h->blue}) {
        std::free(*table);
        *table = nullptr;
    }
}

int ppt_copy_image_head(PPT_IMAGE_Head* dest, const PPT_IMAGE_Head* source)
{
    int rc = copy_fields(*dest, *source);
    // Narrows the band count to 3 or 1, so a source with 4 bands is copied as 1. This happens even
    // when the copy ran out of memory.
    dest->nbands = source->nbands == 3 ? 3 : 1;
    return rc;
}

// Takes the old record as one band of 8 bits. The version, byte order, original size and colour
// flag are not set here, so the caller must have filled them.
void ppt_trans_head_from_old(PPT_IMAGE_Head* h, const _old_brenn_image_header_* old)
{
    h->nrows = old->nrows;
    h->ncols = old->ncols;
    h->ulmap_x = old->ulmap_x;
    h->ulmap_y = old->ulmap_y;
    h->dim_x = old->dim_x;
    h->dim_y = old->dim_y;
    std::memcpy(h->camera, old->camera, sizeof h->camera);
    h->nbands = 1;
    h->nbits = 8;
    if (!h->affin) h->affin = alloc_affin();
    if (h->affin)
        for (int k = 0; k < 6; ++k) h->affin[k / 3][k % 3] = old->affin[k];
    std::memset(h->exposure, 0, sizeof h->exposure);
    std::memset(h->digitized, 0, sizeof h->digitized);
    h->rectified = 0;
    h->index_loc = 0;
}

// True only when all six coefficients are present; a single unset one makes the whole matrix count
// as missing.
unsigned char pp_affin_given(const PPT_IMAGE_Head* h)
{
    if (!h->affin) return 0;
    for (int k = 0; k < 6; ++k)
        if (!zel_is_present(h->affin[k / 3][k % 3])) return 0;
    return 1;
}

// Tests against ncols and nrows, not the original size, and both upper limits are exclusive.
unsigned char pixel_in_image(const Cp_int2* p, const PPT_IMAGE_Head* h)
{
    return p->x >= 0 && p->x < h->ncols && p->y >= 0 && p->y < h->nrows;
}

// ---- Cp_ppt_head: memory ----

Cp_ppt_head::Cp_ppt_head(const PPT_IMAGE_Head* head) { from_head(head); }

// Also clears the header, so call it before reading or filling fields. Without the colour flag,
// tables from an earlier call are kept until release.
int Cp_ppt_head::alloc(int color_flag)
{
    if (!affin) affin = alloc_affin();
    bool ok = affin != nullptr;
    if (color_flag == PPT_COLOR_TABLE) {
        // The call stands before the && so that the tables are requested even when the matrix
        // could not be had.
        ok = ensure_colour_table(*this) && ok;
        color_table = PPT_COLOR_TABLE;
    } else {
        color_table = 0;
    }
    if (!ok) {
        std::fputs(kNoMemory, stderr);
        return ZEL_NO_MEMORY;
    }
    clear();
    version = PPT_IMAGE_1994;
    byte_order = 16;
    return ZEL_OK;
}

void Cp_ppt_head::clear()
{
    ppt_clear_img_head(this);
    clear_input_record(*this);
}

void Cp_ppt_head::release() { ppt_relse_img_head(this); }

// The base copy knows nothing of the source record, so path, time and size are carried over here.
// The band count is narrowed as in ppt_copy_image_head.
int Cp_ppt_head::copy(const Cp_ppt_head* source)
{
    int rc = ppt_copy_image_head(this, source);
    std::memcpy(input_path, source->input_path, sizeof input_path);
    input_mtime = source->input_mtime;
    input_size = source->input_size;
    return rc;
}

int Cp_ppt_head::from_head(const PPT_IMAGE_Head* head)
{
    int rc = copy_fields(*this, *head);
    // A plain header has no source record, so an earlier one must not survive beside the new
    // fields.
    clear_input_record(*this);
    return rc;
}

// Only the plain part is copied and the source record is dropped. The band count passes unchanged,
// unlike in copy.
int Cp_ppt_head::to_head(PPT_IMAGE_Head* head) const { return copy_fields(*head, *this); }
