#pragma once
// The monitor: an off-screen picture of the construction (hull, points, stars, pocket
// triangles) that the view shows in its monitor mode and the batch mode saves.
#include <QImage>
#include <vector>

#include "zelcommon/value_types.h"

class MonitorCanvas {
public:
    Cp_dbl2 window_min{0.0, 0.0};
    Cp_dbl2 window_max{1.0, 1.0};
    double scale = 1.0;  // pixels per data unit

    // A new white picture of width x height pixels.
    void Reset(int width, int height);
    // Frames points[0 .. count-1] and draws their convex hull and the points themselves.
    void Prepare(const std::vector<Cp_dbl2>& points, int count);
    // ring[0] is the centre, ring[1 .. k] its neighbours; an index >= count is a pseudo point.
    void DrawStar(const std::vector<Cp_dbl2>& points, int count, const int* ring, int k);
    void DrawPocketTriangles(const std::vector<Cp_dbl2>& points, const Cp_dtri* tris, size_t n);

    const QImage& Image() const { return image_; }
    int Width() const { return image_.width(); }
    int Height() const { return image_.height(); }

private:
    enum class Pen { RedSolid, GreenDotted, MagentaDotted, BlueSolid };
    void Line(const Cp_dbl2& a, const Cp_dbl2& b, Pen pen);
    bool Valid(int index, size_t size) const { return index >= 0 && static_cast<size_t>(index) < size; }

    QImage image_;
};

// Clips the segment a-b (pixel coordinates) to the rectangle lo-hi; false when nothing is left.
bool ClipSegment(double& ax, double& ay, double& bx, double& by, double lox, double loy, double hix, double hiy);
