#pragma once
// The viewer without a window: pictures of views, written as PNG.
#include <string>
#include <vector>

namespace zelview {

// Runs the batch command line (args without the program name); the exit status.
int run_batch(const std::vector<std::string>& args);
// True when the arguments ask for batch work (a picture, an index, a print, help).
bool is_batch(const std::vector<std::string>& args);

}  // namespace zelview
