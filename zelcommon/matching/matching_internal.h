#pragma once
// What the matching sources share and do not export.
#include "zelcommon/matching.h"

namespace zelmatch {

// The module name of the matching code's reports.
inline constexpr char kModule[] = "zel_matching";

// The most members a chain may have: its outline of 2 count points is counted in an int.
inline constexpr int kMaxChainMembers = 0x3fffffff;

// The common interval a chain member names, or null when its line or position is out of range.
const _int_match_common_interval_* chain_member(const _auto_poly_results_* results, int line, int position);
_int_match_common_interval_* chain_member(_auto_poly_results_* results, int line, int position);
// True when every member of the chain exists.
bool chain_members_valid(const _auto_poly_results_* results, int count, const int* line_numbers, const int* positions);
// True when every member of every chain exists.
bool all_chains_valid(const _auto_poly_results_* results);

// The members of a common interval, as the matching uses them.
inline constexpr int kModelStart = 0;
inline constexpr int kModelEnd = 1;
inline constexpr int kGroundStart = 2;
inline constexpr int kGroundEnd = 3;
inline constexpr int kGroundLength = 0;
inline constexpr int kSlope = 1;
inline constexpr int kStart = 1;
inline constexpr int kEnd = 2;
inline constexpr int kLength = 3;

}  // namespace zelmatch
