/*
 * Draws a scene off-screen into a QImage, with buffers made for that context so that the scene's
 * own stay untouched.
 */
#include "scene_picture.h"

#include <vector>

#include "offscreen_gl.h"
#include "scene.h"

void SetPictureResolution(QImage* picture)
{
    picture->setDotsPerMeterX(kPictureDotsPerMeter);
    picture->setDotsPerMeterY(kPictureDotsPerMeter);
}

bool RenderScenePicture(const QuarnelScene& scene, int width, int height, QImage* picture, std::string* error)
{
    OffscreenGL gl;
    if (!gl.Create(width, height, error)) return false;
    SceneBuffers buffers;
    scene.RenderWith(&buffers, width, height);
    // Must outlive the QImage wrapped around it, which only borrows these bytes; converting the
    // format makes the picture's own copy.
    std::vector<uint8_t> rgba = gl.ReadRgba();
    buffers.Release();
    *picture =
        QImage(rgba.data(), width, height, width * 4, QImage::Format_RGBA8888).convertToFormat(QImage::Format_RGB32);
    SetPictureResolution(picture);
    return true;
}
