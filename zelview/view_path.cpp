/*
 * Opens one image and, at each listed code it supports, loads and paints four windows into one
 * memory bitmap, counting the windows painted.
 */
#include "view_path.h"

#include "view_image.h"
#include "view_mosaic.h"

namespace zelview {

int show_every_code(const std::string& path, int width, int height, int mosaic)
{
    ViewImage image;
    if (!image.open(path).empty()) return 0;
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap target;
    if (target.CreateCompatibleBitmap(&dc, width, height) != 1) return 0;
    dc.SelectObject(&target);
    int shown = 0;
    for (int code : {0, 11, 12, 13, 21, 22, 23}) {
        if (!image.supports(code)) continue;
        ViewMosaic view;
        if (!view.setup(&image, code, 20, width, height, mosaic).empty()) continue;
        const int across = image.display_blocks_across(code) * 320, down = image.display_blocks_down(code) * 320;
        // The second origin, 640 - 100 = 540 for two blocks and a 200-pixel window, hangs half
        // over the grid's end; the last lies wholly above it.
        for (const auto& [u, v] : {std::pair{0, 0}, std::pair{across - width / 2, down - height / 2},
                                   std::pair{-width / 2, down / 2}, std::pair{across / 2, -height}}) {
            view.go_to(u, v);
            view.load_now();
            view.paint(&dc);
            ++shown;
        }
    }
    return shown;
}

}  // namespace zelview
