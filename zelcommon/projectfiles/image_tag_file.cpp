// The image tag file (id 2079): two pairs of integer points.
#include "projectfiles/tagged_file_io.h"
#include "zelcommon/transfer_files.h"

using internal::TaggedFile;

namespace {

// Stores four integer points in one record, the first pair before the second, and reads them back
// in the same order.
constexpr internal::TaggedFormat kImageTagFile{2079};
constexpr int32_t kPairs = 29001;

}  // namespace

int pp_write_image_tag_file(const char* path, const Cp_int2* first_pair, const Cp_int2* second_pair)
{
    return internal::write_tagged_file(path, kImageTagFile, [&](TaggedFile& f) {
        f.record(kPairs, first_pair[0], first_pair[1], second_pair[0], second_pair[1]);
    });
}

int pp_read_image_tag_file(const char* path, Cp_int2* first_pair, Cp_int2* second_pair)
{
    return internal::read_tagged_file(path, kImageTagFile, [&](TaggedFile& f, int32_t tag) {
        if (tag != kPairs) return false;
        // Each array must have room for two points. The chain stops at the first failed read, and
        // points after it keep their values.
        f.read(first_pair[0]) && f.read(first_pair[1]) && f.read(second_pair[0]) && f.read(second_pair[1]);
        return true;
    });
}
