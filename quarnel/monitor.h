#pragma once
// The monitor: an off-screen bitmap of the construction (hull, points, stars, pocket
// triangles) that the view shows in its monitor mode and the batch mode saves.
#include <QImage>
#include <functional>
#include <vector>

#include "zelcommon/platform_types.h"
#include "zelcommon/value_types.h"
#include "zelwincommon/gdi.h"

class MonitorCanvas {
public:
    Cp_dbl2 window_min{0.0, 0.0};
    Cp_dbl2 window_max{1.0, 1.0};
    double scale = 1.0;  // pixels per data unit
    // Called now and then with the number of points drawn while Prepare draws them (a million
    // take a second).
    std::function<void(int done)> progress;

    MonitorCanvas();
    ~MonitorCanvas();
    MonitorCanvas(const MonitorCanvas&) = delete;
    MonitorCanvas& operator=(const MonitorCanvas&) = delete;

    // A new white bitmap of width x height pixels.
    void Reset(int width, int height);
    // Frames points[0 .. count-1] and draws their convex hull and the points themselves.
    void Prepare(const std::vector<Cp_dbl2>& points, int count);
    // ring[0] is the centre, ring[1 .. k] its neighbours; an index >= count is a pseudo point.
    void DrawStar(const std::vector<Cp_dbl2>& points, int count, const int* ring, int k);
    void DrawPocketTriangles(const std::vector<Cp_dbl2>& points, const Cp_dtri* tris, size_t n);

    // The bitmap: 32 bits per pixel, blue, green, red, unused; rows top-down.
    const CBitmap& Bitmap() const { return bitmap_; }
    // A copy of the bitmap as an image.
    QImage Image() const;
    int Width() const { return bitmap_.Width(); }
    int Height() const { return bitmap_.Height(); }

private:
    void Line(const Cp_dbl2& a, const Cp_dbl2& b, CPen* pen);
    CPoint Pixel(const Cp_dbl2& p) const;
    bool Valid(int index, size_t size) const { return index >= 0 && static_cast<size_t>(index) < size; }

    CDC dc_;
    CBitmap bitmap_;
    CPen red_{PS_SOLID, 1, RGB(255, 0, 0)};
    CPen green_dotted_{PS_DOT, 1, RGB(0, 255, 0)};
    CPen magenta_dotted_{PS_DOT, 1, RGB(255, 0, 255)};
    CPen blue_{PS_SOLID, 1, RGB(0, 0, 255)};
};

// Clips the segment a-b (pixel coordinates) to the rectangle lo-hi; false when nothing is left.
bool ClipSegment(double& ax, double& ay, double& bx, double& by, double lox, double loy, double hix, double hiy);
