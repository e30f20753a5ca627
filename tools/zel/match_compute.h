#pragma once
// zel match's computations, beside its parameter files (match.cpp hands them their actions).
#include <string>
#include <vector>

namespace zelmatch_cli {

// The usage lines of the computations, for zel match --help.
extern const char kComputeUsage[];
// True for ncc, corr, grid, outlines, ground, median and meta.
bool is_compute_action(const std::string& action);
// args[0] is the action; the exit status.
int run_compute(const std::vector<std::string>& args);

}  // namespace zelmatch_cli
