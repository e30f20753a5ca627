/*
 * Runs a shell command with files in a temporary folder as its standard streams, then reads both
 * outputs back.
 */
#include "run_program.h"

#include <sys/wait.h>

#include <cstdlib>

#include "test_files.h"

namespace zel_test {

ProgramRun run_program(const std::string& command, const std::string& input)
{
    const TempDir dir("zelrun");
    const std::string in = dir.write("stdin", input), out = dir.file("stdout"), err = dir.file("stderr");
    // The parentheses make the redirections cover the whole command, even one like "a; b".
    const std::string full = "(" + command + ") < '" + in + "' > '" + out + "' 2> '" + err + "'";
    const int status = std::system(full.c_str());
    ProgramRun r;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
}

}  // namespace zel_test
