// The three levels of a pyramid from one pass over the image: groups of 8 x 8 blocks, shared out to
// threads, each block read once and reduced by 2, 4 and 8 from its full-resolution cells.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "tiledimage/parallel_work.h"
#include "tiledimage/pyramid_internal.h"
#include "tiledimage/tiled_internal.h"
#include "tiledimage/zoom_internal.h"
#include "zelcommon/language.h"
#include "zelsupport/replacing_file.h"

namespace internal::ppt {

namespace {

constexpr int kGroup = 8;  // image blocks a side of the cells of one 1/8 level block
constexpr int kFactors[3] = {2, 4, 8};

// One level file being written.
struct LevelOut {
    Cp_ppt_head head;
    Cp_blk_access access;
    std::unique_ptr<zelsupport::ReplacingFile> file;
    ~LevelOut() { head.release(); }
};

// What one thread works in: a block of the image, its reductions, and the level blocks of a group
// (4 x 4 at 1/2, 2 x 2 at 1/4, one at 1/8), kept whole so that each is written once.
struct Workspace {
    std::vector<unsigned char> block;
    std::unique_ptr<ReducedBlock> reduced;
    std::vector<unsigned char> level_blocks[3];
};

bool make_workspace(size_t block_bytes, Workspace* w)
{
    try {
        w->block.resize(block_bytes);
        w->reduced = std::make_unique<ReducedBlock>();
        for (int l = 0; l < 3; ++l) {
            // n is 4, 2 and 1 for the three levels, so the buffers hold 16, 4 and 1 blocks.
            const size_t n = static_cast<size_t>(kGroup / kFactors[l]);
            w->level_blocks[l].resize(n * n * block_bytes);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

int open_level(const Cp_ppt_head& image, int k, const std::string& path, LevelOut* out)
{
    if (make_level_head(image, k, &out->head) != ZEL_OK) return ZEL_NO_MEMORY;
    out->file = std::make_unique<zelsupport::ReplacingFile>(path.c_str());
    if (!out->file->stream()) {
        std::fprintf(stderr, "\aFile Creation Failed %s.\n", path.c_str());
        return 0;
    }
    // The flush sends the header to the file before the threads start to write blocks into it.
    if (out->head.write(out->file->stream()) != ZEL_OK || std::fflush(out->file->stream()) != 0) {
        std::fprintf(stderr, "\aFailed To Write Image Header %s.\n", path.c_str());
        return 0;
    }
    if (out->access.set(&out->head) != ZEL_OK) {
        std::fprintf(stderr, "error in ppt_set_block_access( ).\n");
        return 0;
    }
    return ZEL_OK;
}

}  // namespace

// Each group of 8 x 8 image blocks maps onto whole blocks at each level, so no level block is put
// together from two groups, and a thread can finish its group alone. The level files are committed
// only after all groups have succeeded, and the index is written last. A failure while reading or
// writing blocks returns with no level committed.
int build_pyramid(FILE* image, const Cp_ppt_head& stored_head, const char* image_path, const PyramidPaths& paths,
                  bool make_index, ZelProgress* progress)
{
    Cp_ppt_head head;
    Cp_blk_access a;
    Cp_index_sampler sampler;
    int rc = head.copy(&stored_head) == ZEL_OK ? a.set(&head) : ZEL_NO_MEMORY;
    head.release();
    if (rc == ZEL_OK && make_index) rc = sampler.set(&a);
    if (rc != ZEL_OK) {
        std::fprintf(stderr, "error in ppt_set_block_access( ).\n");
        // Other setup failures become 0, the code for a failure already reported; lack of memory
        // keeps its own.
        return rc == ZEL_NO_MEMORY ? rc : 0;
    }
    LevelOut levels[3];
    for (int l = 0; l < 3; ++l)
        if ((rc = open_level(stored_head, kFactors[l], paths.level[l], &levels[l])) != ZEL_OK) return rc;

    // Rounding up allows for a partly filled group at the edge: 9 blocks across make 2 groups.
    const int group_rows = static_cast<int>(ceil_div(a.block_rows, kGroup));
    const int group_cols = static_cast<int>(ceil_div(a.block_cols, kGroup));
    const int groups = group_rows * group_cols;
    const int threads = threads_for(groups, 1, 8);
    std::vector<Workspace> spaces(static_cast<size_t>(threads));
    for (Workspace& w : spaces)
        if (!make_workspace(a.block_bytes, &w)) {
            std::fprintf(stderr, "\aerror in memory allocation.\n");
            return ZEL_NO_MEMORY;
        }
    const bool mode = reduces_by_mode(a);
    const int nb = a.nbands;
    std::atomic<bool> failed{false};
    std::atomic<int> done{0};
    if (progress) progress->SetRange(0, groups);
    share_items(
        groups, threads,
        [&](int g, int worker) {
            // After one failure the groups not yet begun are passed over; those already running
            // end by themselves.
            if (failed.load(std::memory_order_relaxed)) return;
            // Buffers go by worker number, so a worker reuses its workspace from group to group
            // without allocating.
            Workspace& w = spaces[static_cast<size_t>(worker)];
            // With 5 groups across, group 13 is row 2, column 3.
            const int gr = g / group_cols, gc = g % group_cols;
            // The buffers still hold the worker's last group, and cells past the image's edge are
            // not placed below, so the level blocks must start from PPT_FILL.
            for (auto& blocks : w.level_blocks) std::memset(blocks.data(), PPT_FILL, blocks.size());
            for (int i = 0; i < kGroup; ++i)
                for (int j = 0; j < kGroup; ++j) {
                    const int br = gr * kGroup + i, bc = gc * kGroup + j;
                    // A group at the edge can reach past the last block; those places keep the
                    // fill.
                    if (!a.good_block(br, bc)) continue;
                    if (ppt_read_block(image, &a, br, bc, w.block.data(), 0) != ZEL_OK) {
                        std::fprintf(stderr, "\aFailed To Read Image Data %s.\n", image_path);
                        failed = true;
                        return;
                    }
                    // Samples come from the full-resolution block already in memory, so the index
                    // costs no further reading.
                    if (make_index && sampler.samples_block(br, bc)) sampler.add_block(br, bc, w.block.data());
                    reduce_block(w.block.data(), nb, mode, kGroup, w.reduced.get());
                    for (int l = 0; l < 3; ++l) {
                        const int k = kFactors[l], across = kGroup / k;
                        // With i = 5, j = 2 and k = 4, across is 2 and the reduced block goes into
                        // level block 1 * 2 + 0 = 2, at row 1, column 2 of its 4 x 4 parts.
                        unsigned char* level_block =
                            w.level_blocks[l].data() + static_cast<size_t>((i / k) * across + j / k) * a.block_bytes;
                        place_reduced(*w.reduced, nb, k, i % k, j % k, level_block);
                    }
                }
            for (int l = 0; l < 3; ++l) {
                const int across = kGroup / kFactors[l];
                const LevelOut& out = levels[l];
                for (int i = 0; i < across; ++i)
                    for (int j = 0; j < across; ++j) {
                        // At 1/2, group row 1, column 2 starts at level row 4, column 8. Level
                        // sizes are rounded down, so a level can end before the group does: three
                        // pixels beyond eight blocks make a ninth image block and a second group,
                        // but add no column at 1/8, and good_block skips that level block.
                        const int r = gr * across + i, c = gc * across + j;
                        if (!out.access.good_block(r, c)) continue;
                        const unsigned char* block =
                            w.level_blocks[l].data() + static_cast<size_t>(i * across + j) * a.block_bytes;
                        if (ppt_write_block(out.file->stream(), &out.access, r, c, block, 0) != ZEL_OK) {
                            std::fprintf(stderr, "\aFailed To Write Image Data %s.\n", paths.level[l].c_str());
                            failed = true;
                            return;
                        }
                    }
            }
            done.fetch_add(1, std::memory_order_relaxed);
        },
        [&](int) {
            if (progress) progress->SetPos(done.load(std::memory_order_relaxed));
        });
    if (failed) return 0;
    if (progress) progress->SetPos(groups);
    for (int l = 0; l < 3; ++l) {
        if (!levels[l].file->commit()) {
            std::fprintf(stderr, "\aFailed To Write Image Data %s.\n", paths.level[l].c_str());
            return 0;
        }
        std::printf("Step Completed.\n");
    }
    if (make_index) {
        rc = sampler.write(paths.index.c_str(), &stored_head);
        if (rc != ZEL_OK) return rc;
    }
    return ZEL_OK;
}

}  // namespace internal::ppt
