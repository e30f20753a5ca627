/*
 * Reads a file into memory in 64 KiB pieces, and writes bytes through a ReplacingFile that is
 * committed only after every byte was accepted.
 */
#include "whole_file.h"

#include <cstdio>

#include "zelsupport/replacing_file.h"

namespace zelfiles {

int read_whole_file(const std::string& path, std::vector<unsigned char>* bytes)
{
    bytes->clear();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return 42;
    unsigned char chunk[1 << 16];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes->insert(bytes->end(), chunk, chunk + got);
    // fread returns 0 at the end and on an error alike; ferror tells them apart and must be asked
    // before fclose.
    const bool failed = std::ferror(f);
    std::fclose(f);
    return failed ? 40 : 1;
}

int write_whole_file(const std::string& path, const std::vector<unsigned char>& bytes)
{
    zelsupport::ReplacingFile out(path.c_str());
    if (!out.stream()) return 43;
    // Empty input skips the write but is still committed.
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out.stream()) != bytes.size()) return 41;
    return out.commit() ? 1 : 41;
}

}  // namespace zelfiles
