// libFuzzer target: any bytes as a matching file (by the id it announces): point and interval
// matching parameters, point matching results, automatic polyline results.
#include <cstdio>

#include "projectfiles/fuzz_file.h"
#include "zelcommon/matching_files.h"

namespace {

void read_as(int32_t id, const char* path)
{
    switch (id) {
        case 2014: {
            _zel_pmatch_params_ p;
            pp_read_zel_pmatch_params(path, &p);
            break;
        }
        case 2015: {
            _auto_dtm_results_ r;
            ReadZelPmatchResults(path, &r);
            ReleaseZelPmatchResults(&r);
            break;
        }
        case 2012: {
            _int_match_parameters_ p;
            Cp_dbl2 a[4], b[4];
            char texts[4][256];
            p.caller_points[0] = a, p.caller_points[1] = b, p.caller_texts = texts, p.caller_count = 4;
            ReadIntmatchInfo(path, &p);
            _int_match_parameters_ bare;
            ReadIntmatchInfo(path, &bare);
            break;
        }
        default: {
            _auto_poly_results_ r;
            ReadAutopolyResults(path, &r);
            ReleaseAutopolyResults(&r);
            ReleaseAutopolyResults(&r);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;  // the parameters' echo
    (void)quiet;
    const char* path = zelfuzz::save_input(data, size);
    if (path) read_as(zelfuzz::announced_id(data, size), path);
    return 0;
}
