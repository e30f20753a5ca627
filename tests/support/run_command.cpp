/*
 * Reads a shell command's output to its end before pclose() yields the status, so that a failure
 * message can quote it.
 */
#include "run_command.h"

#include <cstdio>

#include <gtest/gtest.h>

std::string run_command(const std::string& command)
{
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) {
        ADD_FAILURE() << "cannot run " << command;
        return out;
    }
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    EXPECT_EQ(pclose(p), 0) << command << "\n" << out;
    return out;
}
