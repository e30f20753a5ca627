#pragma once
// zel: whole files in and out. Outputs are replaced whole (a temporary file beside the target,
// renamed over it), never left half-written.
#include <string>
#include <vector>

namespace zelfiles {

// 1; 42 when the file cannot be opened; 40 when it cannot be read.
int read_whole_file(const std::string& path, std::vector<unsigned char>* bytes);
// 1; 43 when no file can be made there; 41 when the bytes cannot be written.
int write_whole_file(const std::string& path, const std::vector<unsigned char>& bytes);

}  // namespace zelfiles
