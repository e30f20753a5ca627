#pragma once
// The OpenGL scene of the view: one compiled display list of a node file and its triangle
// file in one of five styles, and the camera that looks at it. Plain OpenGL 1.1 and GLU:
// it runs in whatever context is current (the window's or the batch mode's off-screen one).
#include <string>
#include <vector>

#include "camera.h"
#include "zelcommon/value_types.h"

enum DrawStyle : int {
    STYLE_NONE = 0,
    STYLE_2D_NODES = 1,
    STYLE_2D_LINES = 2,
    STYLE_3D_NODES = 3,
    STYLE_3D_LINES = 4,
    STYLE_3D_FACETS = 5,
};

class QuarnelScene {
public:
    ViewCamera camera;
    int style = STYLE_NONE;
    double distance = 1.0;
    double height_factor = 0.25;
    Cp_dbl3 look_at{0.0, 0.0, 0.0};
    Cp_dbl3 data_min;  // box of the 2-D styles
    Cp_dbl3 data_max;
    unsigned list = 0;          // the display list drawn, 0 for none
    int skipped_triangles = 0;  // triangles of the last build whose nodes lie outside the node list

    // Builds the display list for points and triangles in the given style (the style may
    // fall back to 3-D nodes for flat data). The context must be current.
    void Build(std::vector<Cp_dbl3> points, const std::vector<Cp_dtri>& triangles, int requested_style);
    // Renders into a viewport of width x height pixels. The context must be current.
    void Render(int width, int height) const;
    // Deletes the display list. The context must be current.
    void Release();
};
