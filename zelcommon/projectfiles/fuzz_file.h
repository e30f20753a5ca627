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

// The file id an input announces in its header (0 when it has none).
inline int32_t announced_id(const uint8_t* data, size_t size)
{
    if (size < 5) return 0;
    const bool big = data[4] == 'M' || data[4] == 'm';
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u = big ? (u << 8) | data[i] : u | static_cast<uint32_t>(data[i]) << (8 * i);
    return static_cast<int32_t>(u);
}

}  // namespace zelfuzz
