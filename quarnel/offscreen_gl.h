#pragma once
// An OpenGL context without any display: Mesa's surfaceless EGL platform with a pbuffer,
// for the batch mode's pictures. The scene code runs in it unchanged.
#include <cstdint>
#include <string>
#include <vector>

class OffscreenGL {
public:
    OffscreenGL() = default;
    OffscreenGL(const OffscreenGL&) = delete;
    OffscreenGL& operator=(const OffscreenGL&) = delete;
    ~OffscreenGL();

    // Creates a compatibility context with a width x height RGBA colour and depth buffer and
    // makes it current. On failure returns false with the reason.
    bool Create(int width, int height, std::string* error);
    // The colour buffer as RGBA bytes, rows top-down.
    std::vector<uint8_t> ReadRgba() const;
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    void* display_ = nullptr;
    void* surface_ = nullptr;
    void* context_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};
