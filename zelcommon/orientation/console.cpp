// The one sink of the orientation's console messages.
#include "orientation/console.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

namespace {

// Formats a message and hands it to the installed sink function, or to the default one that writes
// to stdout or stderr. The function and its context are shared state under one mutex, set and read
// as a pair so that a message never gets the function of one sink with the context of another.
struct Sink {
    zel_orient_message_sink fn = nullptr;
    void* context = nullptr;
};

std::mutex sink_lock;
Sink sink;

}  // namespace

void zel_orient_default_sink(int stream, const char* text, void*)
{
    std::fputs(text, stream == ZEL_ORIENT_STDERR ? stderr : stdout);
}

void zel_set_orient_message_sink(zel_orient_message_sink fn, void* context)
{
    const std::lock_guard<std::mutex> hold(sink_lock);
    sink.fn = fn;
    sink.context = context;
}

namespace orient {

void say(int stream, const char* format, ...)
{
    char small[512];
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf uses up args, so a second pass for a long text needs its own copy.
    va_copy(again, args);
    const int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    std::string big;
    const char* text = small;
    // n leaves out the terminating zero: 511 characters still fit, 512 need the larger buffer.
    if (n >= static_cast<int>(sizeof small)) {
        big.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(big.data(), big.size(), format, again);
        text = big.c_str();
    }
    va_end(again);
    if (n < 0) return;
    Sink s;
    {
        // Held for the copy only; the call comes after the unlock, so a sink may itself call say
        // or install another sink without deadlock.
        const std::lock_guard<std::mutex> hold(sink_lock);
        s = sink;
    }
    (s.fn ? s.fn : zel_orient_default_sink)(stream, text, s.context);
}

}  // namespace orient
