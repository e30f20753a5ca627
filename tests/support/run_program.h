#pragma once
// Runs a program for a test as a person would: a shell command with some text on standard input;
// its exit status and both outputs come back whatever they are.
#include <string>

namespace zel_test {

struct ProgramRun {
    int status = -1;  // the exit status; -1 when the program did not exit normally
    std::string out, err;
};

ProgramRun run_program(const std::string& command, const std::string& input = "");

}  // namespace zel_test
