#pragma once
// Internal: the console messages of the orientation computations go through the settable sink of
// zel_set_orient_message_sink (orientation.h); by default to the stream each message names.
#include "zelcommon/orientation.h"

namespace orient {

// printf-style; stream ZEL_ORIENT_STDOUT or ZEL_ORIENT_STDERR.
void say(int stream, const char* format, ...) __attribute__((format(printf, 2, 3)));
inline constexpr int out = ZEL_ORIENT_STDOUT;
inline constexpr int err = ZEL_ORIENT_STDERR;

}  // namespace orient
