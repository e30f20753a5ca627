#pragma once
// The OpenGL scene of the view: a node file and its triangle file in one of five styles, as
// vertex arrays, and the camera that looks at it. Plain OpenGL and GLU: it runs in whatever
// context is current (the window's or the batch mode's off-screen one).
#include <string>
#include <vector>

#include "camera.h"
#include "scene_mesh.h"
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
    Cp_dbl3 box_min{0.0, 0.0, 0.0};  // box of what is drawn (heights stretched in the 3-D styles)
    Cp_dbl3 box_max{0.0, 0.0, 0.0};
    Cp_dbl2 plan_offset{0.0, 0.0};  // the 2-D styles' window moved by panning, in data units
    int skipped_triangles = 0;      // triangles of the last build whose nodes lie outside the node list
    SceneMesh mesh;

    QuarnelScene() = default;
    QuarnelScene(const QuarnelScene&) = delete;
    QuarnelScene& operator=(const QuarnelScene&) = delete;

    // Builds the drawing of points and triangles in the given style (the style may fall back
    // to 3-D nodes for flat data) for a viewport of width x height pixels: when the fixed
    // starting camera would cut the data box there, the drawing starts fitted to the view.
    // Needs no OpenGL context.
    void Build(std::vector<Cp_dbl3> points, const std::vector<Cp_dtri>& triangles, int requested_style, int width,
               int height);
    // Renders into a viewport of width x height pixels, through this scene's own buffer in
    // the current context.
    void Render(int width, int height);
    // The same with the buffers of another context (an off-screen picture).
    void RenderWith(SceneBuffers* buffers, int width, int height) const;
    // Deletes the buffer of the current context.
    void Release() { buffers_.Release(); }
    unsigned Buffer() const { return buffers_.Buffer(); }

    // Frames the whole data box at the current angles (the 2-D styles: the window as built).
    void FitToView(int width, int height);
    // Whether some corner of the data box falls outside the picture at the current camera.
    bool CameraCutsBox(int width, int height) const;
    // Moves what is shown by dx, dy pixels (right, down) in a width x height viewport.
    void Pan(double dx, double dy, int width, int height);

private:
    struct Frustum;
    Frustum ViewFrustum(int width, int height) const;
    double FarPlane() const;
    void Project(int width, int height) const;
    SceneBuffers buffers_;
};
