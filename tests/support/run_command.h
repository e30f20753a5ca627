#pragma once
// Runs a shell command for a test and returns what it wrote to standard output; the test
// fails (non-fatally) when the command does not exit with status 0.
#include <string>

std::string run_command(const std::string& command);
