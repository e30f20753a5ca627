#pragma once
// Fuzz targets only: the readers take paths, so each input is written to a file of the process's own.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace zelfuzz {

inline const std::string& input_path()
{
    static const std::string path = "/dev/shm/zelfuzz." + std::to_string(::getpid()) + ".bin";
    return path;
}

inline const char* save_input(const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(input_path().c_str(), "wb");
    if (!f) return nullptr;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    return input_path().c_str();
}

}  // namespace zelfuzz
