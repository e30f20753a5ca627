/*
 * Sets up desktop OpenGL on a surfaceless EGL display and reads the rendered picture back into
 * memory. Create stores each handle as soon as it exists, so after a failure halfway the
 * destructor releases just what was made. ReadRgba reads from the current context, so it needs a
 * successful Create and that context still current on the calling thread.
 */
#include "offscreen_gl.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

#include <cstring>

namespace {

std::string EglError(const char* what)
{
    // eglGetError reports on the latest EGL call of the thread, so this must run before any other
    // EGL call.
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s failed (EGL error 0x%04x)", what, static_cast<unsigned>(eglGetError()));
    return buf;
}

}  // namespace

OffscreenGL::~OffscreenGL()
{
    if (!display_) return;
    EGLDisplay d = static_cast<EGLDisplay>(display_);
    // A context that is still current is only marked for deletion, so it is released before being
    // destroyed.
    eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context_) eglDestroyContext(d, static_cast<EGLContext>(context_));
    if (surface_) eglDestroySurface(d, static_cast<EGLSurface>(surface_));
    // The display stays initialised: terminating it unloads the driver, which keeps caches
    // for the whole process.
}

bool OffscreenGL::Create(int width, int height, std::string* error)
{
    if (width <= 0 || height <= 0) {
        *error = "picture size must be positive";
        return false;
    }
    auto get_platform_display =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!get_platform_display) {
        *error = "EGL has no platform displays (eglGetPlatformDisplayEXT missing)";
        return false;
    }
    EGLDisplay d = get_platform_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (d == EGL_NO_DISPLAY) {
        *error = EglError("opening the surfaceless EGL display");
        return false;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(d, &major, &minor)) {
        *error = EglError("eglInitialize");
        return false;
    }
    display_ = d;
    // Must precede eglCreateContext, which makes a context for the bound API; EGL's default is
    // OpenGL ES.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        *error = EglError("binding desktop OpenGL");
        return false;
    }
    const EGLint config_attrs[] = {
        EGL_SURFACE_TYPE,    EGL_PBUFFER_BIT, EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_DEPTH_SIZE, 24,
        EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,  EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // eglChooseConfig can succeed with no match, so the count is checked too.
    if (!eglChooseConfig(d, config_attrs, &config, 1, &count) || count < 1) {
        *error = "no EGL configuration with RGB 8-8-8 and a depth buffer";
        return false;
    }
    const EGLint surface_attrs[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface s = eglCreatePbufferSurface(d, config, surface_attrs);
    if (s == EGL_NO_SURFACE) {
        *error = EglError("creating the off-screen surface");
        return false;
    }
    surface_ = s;
    EGLContext c = eglCreateContext(d, config, EGL_NO_CONTEXT, nullptr);
    if (c == EGL_NO_CONTEXT) {
        *error = EglError("creating the OpenGL context");
        return false;
    }
    context_ = c;
    if (!eglMakeCurrent(d, s, s, c)) {
        *error = EglError("making the OpenGL context current");
        return false;
    }
    width_ = width;
    height_ = height;
    return true;
}

std::vector<uint8_t> OffscreenGL::ReadRgba() const
{
    const size_t row = static_cast<size_t>(width_) * 4;
    std::vector<uint8_t> bottom_up(row * static_cast<size_t>(height_));
    // Rows must be packed without padding to fit the buffer: at alignment 8, a 3 pixel row of 12
    // bytes would take 16.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
    std::vector<uint8_t> top_down(bottom_up.size());
    // OpenGL's row 0 is the bottom one, so the rows are reversed: with height 3, output row 0
    // comes from row 2.
    for (int y = 0; y < height_; ++y)
        std::memcpy(&top_down[static_cast<size_t>(y) * row], &bottom_up[static_cast<size_t>(height_ - 1 - y) * row],
                    row);
    return top_down;
}
