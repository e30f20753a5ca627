// libFuzzer target: any bytes as a tagged file, read through the skeleton (every value kind, counted
// arrays, fixed fields) and through the exported primitives in the order the header announces.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "projectfiles/tagged_specimen.h"
#include "zelcommon/tagged_file.h"

namespace {

// Closes the stream whatever read_stream returns, because the skeleton works on a stream that
// stays the caller's.
void read_through_skeleton(std::vector<unsigned char>& bytes)
{
    FILE* f = fmemopen(bytes.data(), bytes.size(), "rb");
    // fmemopen may refuse a buffer of size 0, so an empty input can end here.
    if (!f) return;
    internal::specimen::Record record;
    internal::specimen::read_stream(f, record);
    std::fclose(f);
}

void read_through_primitives(std::vector<unsigned char>& bytes)
{
    FILE* f = fmemopen(bytes.data(), bytes.size(), "rb");
    if (!f) return;
    int order = 0;
    if (pp_read_file_id(f, internal::specimen::kFileId, &order) != ZEL_OK) {
        // A failed header read leaves the stream open, unlike a failed value primitive.
        std::fclose(f);
        return;
    }
    // After a failed primitive the stream is closed: stop at once.
    for (;;) {
        int tag;
        if (!pp_read_single_int(&tag, order, f)) return;
        bool ok = true;
        // The remainder alone picks the primitive, whatever the specimen's tags mean: 101 gives 5
        // and reads a 3-D point. A negative tag can give a negative remainder, so -3 ends in
        // default, as 7 does.
        switch (tag % 8) {
            case 0: {
                short v;
                ok = pp_read_single_short(&v, order, f);
                break;
            }
            case 1: {
                float v;
                ok = pp_read_single_flt(&v, order, f);
                break;
            }
            case 2: {
                double v;
                ok = pp_read_single_dbl(&v, order, f);
                break;
            }
            case 3: {
                Cp_int2 v;
                ok = pp_read_single_int_pnt2(&v, order, f);
                break;
            }
            case 4: {
                Cp_dbl2 v;
                ok = pp_read_single_pnt2(&v, order, f);
                break;
            }
            case 5: {
                Cp_dbl3 v;
                ok = pp_read_single_pnt3(&v, order, f);
                break;
            }
            case 6: {
                char text[16];
                ok = pp_read_strs(text, 16, f);
                break;
            }
            default:
                // The tag was read and the stream is still open, so this exit has to close it; the
                // exits after a failed primitive must not.
                std::fclose(f);
                return;
        }
        if (!ok) return;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // fmemopen takes a non-const buffer while the fuzzer's input is const, hence the copy. Both
    // passes open it for reading only and so see the same bytes.
    std::vector<unsigned char> bytes(data, data + size);
    read_through_skeleton(bytes);
    read_through_primitives(bytes);
    return 0;
}
