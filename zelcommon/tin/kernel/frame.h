#pragma once
// The frame of twelve pseudo points around the data, so that the star of every real point
// closes: the bounding box doubled about its centre, four points a side, corners shared.
#include <array>

#include "tin/kernel/extent.h"

namespace zel_tin_kernel {

constexpr int kPseudoCount = 12;

struct FramePoint {
    double x, y;
};

// Up the left side from the lower-left corner, along the top, down the right side, back
// along the bottom.
inline std::array<FramePoint, kPseudoCount> FramePoints(const Extent& box)
{
    const double w = box.x1 - box.x0, h = box.y1 - box.y0;
    const double x0 = box.x0 - 0.5 * w, x1 = box.x1 + 0.5 * w;
    const double y0 = box.y0 - 0.5 * h, y1 = box.y1 + 0.5 * h;
    const double fw = x1 - x0, fh = y1 - y0;
    return {{{x0, y0},
             {x0, y0 + fh / 3.0},
             {x0, y0 + 2.0 * fh / 3.0},
             {x0, y1},
             {x0 + fw / 3.0, y1},
             {x0 + 2.0 * fw / 3.0, y1},
             {x1, y1},
             {x1, y0 + 2.0 * fh / 3.0},
             {x1, y0 + fh / 3.0},
             {x1, y0},
             {x0 + 2.0 * fw / 3.0, y0},
             {x0 + fw / 3.0, y0}}};
}

// Whether the frame holds the data strictly inside: not when the extent vanishes against the
// coordinates' magnitude, or a coordinate is not a finite number.
inline bool FrameEncloses(const Extent& box, const std::array<FramePoint, kPseudoCount>& frame)
{
    return box.finite && box.x0 > frame[0].x && box.x1 < frame[6].x && box.y0 > frame[0].y && box.y1 < frame[6].y;
}

}  // namespace zel_tin_kernel
