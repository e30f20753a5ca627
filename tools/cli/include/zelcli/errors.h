#pragma once
// One error style for the programs: a one-line reason on standard error, and the exit status
// says whether the job failed or the command line was wrong.
#include <string>
#include <string_view>

namespace zelcli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // the job failed: a file, a line of input, the work itself
inline constexpr int kExitUsage = 2;    // the command line was wrong; nothing was done

// Writes "PROGRAM: REASON\n" to standard error and returns code.
int fail(std::string_view program, std::string_view reason, int code);

// Text a message echoes back: at most kEchoLimit bytes (cut at a character boundary, with
// "..."), and control bytes shown as '?', so that a message stays one short line.
inline constexpr size_t kEchoLimit = 100;
std::string bounded(std::string_view text);
// The same in single quotes: 'text'.
std::string quoted(std::string_view text);

}  // namespace zelcli
