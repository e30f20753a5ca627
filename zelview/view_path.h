#pragma once
// The whole view path on one file, for hostile input: open it, and at every code it offers show
// windows at a few origins through the scroll control, loaded on the calling thread.
#include <string>

namespace zelview {

// The number of views shown; any failure is only counted, never fatal.
int show_every_code(const std::string& path, int width, int height, int mosaic = 3);

}  // namespace zelview
