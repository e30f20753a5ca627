#pragma once
// Test helper: collects what the orientation computations say on the console while it lives.
#include <string>

#include "zelcommon/orientation.h"

namespace orient_test {

struct Console {
    std::string out, err;
    Console() { zel_set_orient_message_sink(&Console::take, this); }
    ~Console() { zel_set_orient_message_sink(nullptr, nullptr); }
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;
    static void take(int stream, const char* text, void* self)
    {
        (stream == ZEL_ORIENT_STDERR ? static_cast<Console*>(self)->err : static_cast<Console*>(self)->out) += text;
    }
};

}  // namespace orient_test
