/*
 * Builds polyline results for tests out of plain vectors, so that a test can write its lines and
 * chains as literals. The constructor copies everything into arrays laid out as the record
 * expects, with the counts taken from the vector sizes. The destructor hands the whole record to
 * ReleaseAutopolyResults, so a test frees nothing itself.
 */
#pragma once
// Test helper: polyline results built in memory from lines of segments and chains of members, with
// the heap arrays the record's release function frees.
#include <cstdlib>
#include <utility>
#include <vector>

#include "zelcommon/matching.h"

namespace match_test {

// A common interval with only its ground segment (and id) set.
inline _int_match_common_interval_ segment(int id, Cp_dbl3 start, Cp_dbl3 end)
{
    _int_match_common_interval_ c;
    ClearCommonInterval(&c);
    c.first = id;
    // Points 2 and 3 are the ground start and end, kGroundStart and kGroundEnd in the matching
    // code.
    c.points[2] = start;
    c.points[3] = end;
    return c;
}

// Members as (line, position).
using Chain = std::vector<std::pair<int, int>>;

// Owns the arrays in r; a copy would release them a second time, hence the deleted copy
// operations.
struct Results {
    _auto_poly_results_ r;

    Results(const std::vector<std::vector<_int_match_common_interval_>>& lines, const std::vector<Chain>& chains)
    {
        r.count = static_cast<int>(lines.size());
        // The extra element keeps the requested size above zero for an empty vector, here and in
        // the allocations below.
        r.counts = static_cast<int32_t*>(std::calloc(lines.size() + 1, sizeof(int32_t)));
        r.lines = static_cast<_int_match_common_interval_**>(std::calloc(lines.size() + 1, sizeof(void*)));
        for (size_t i = 0; i < lines.size(); ++i) {
            r.counts[i] = static_cast<int>(lines[i].size());
            r.lines[i] = static_cast<_int_match_common_interval_*>(
                std::calloc(lines[i].size() + 1, sizeof(_int_match_common_interval_)));
            for (size_t k = 0; k < lines[i].size(); ++k) r.lines[i][k] = lines[i][k];
        }
        r.npairs = static_cast<int>(chains.size());
        r.pairs = static_cast<_auto_poly_pair_*>(std::calloc(chains.size() + 1, sizeof(_auto_poly_pair_)));
        for (size_t i = 0; i < chains.size(); ++i) {
            _auto_poly_pair_& p = r.pairs[i];
            p.count = static_cast<int>(chains[i].size());
            p.first = static_cast<int32_t*>(std::calloc(chains[i].size() + 1, sizeof(int32_t)));
            p.second = static_cast<int32_t*>(std::calloc(chains[i].size() + 1, sizeof(int32_t)));
            for (size_t k = 0; k < chains[i].size(); ++k) {
                // Members are stored unchecked, so a chain can name a line or position that does
                // not exist.
                p.first[k] = chains[i][k].first;
                p.second[k] = chains[i][k].second;
            }
        }
    }
    ~Results() { ReleaseAutopolyResults(&r); }
    Results(const Results&) = delete;
    Results& operator=(const Results&) = delete;

    _int_match_common_interval_& at(int line, int position) { return r.lines[line][position]; }
};

}  // namespace match_test
