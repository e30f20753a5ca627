#pragma once
// Runs one of the built programs as a user would, for the tests in this folder.
#include <sys/types.h>

#include <string>
#include <vector>

namespace zel_test {

struct ProgramRun {
    int code = -1;           // exit status; -1 when it did not exit normally
    bool timed_out = false;  // killed after its time
    std::string out, err;
};

// $QUARNEL_BIN / $ZEL_BIN, else the programs built beside this test.
std::string quarnel_bin();
std::string zel_bin();

// Runs bin with args in folder (its settings elsewhere), standard output and error kept; killed
// after seconds.
ProgramRun run_program(const std::string& bin, const std::vector<std::string>& args, const std::string& folder,
                       int seconds = 120);

// Starts bin with args in the background (output discarded); returns its pid.
pid_t start_program(const std::string& bin, const std::vector<std::string>& args, const std::string& folder);

int count_lines(const std::string& s);

}  // namespace zel_test
