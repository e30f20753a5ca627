/*
 * Prints a program's reason as one line and hands the exit code back, and shortens text before a
 * message echoes it.
 */
#include "zelcli/errors.h"

#include <cstdio>

namespace zelcli {

int fail(std::string_view program, std::string_view reason, int code)
{
    // The explicit lengths are needed because a string_view need not end in a NUL.
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(program.size()), program.data(),
                 static_cast<int>(reason.size()), reason.data());
    return code;
}

std::string bounded(std::string_view text)
{
    const bool cut = text.size() > kEchoLimit;
    // text[n] is the first byte left out: 99 ASCII bytes and a three-byte character take n from
    // 100 to 99.
    size_t n = cut ? kEchoLimit : text.size();
    // Do not end inside a UTF-8 sequence: back up over its continuation bytes and its lead.
    if (cut) {
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    }
    std::string out;
    out.reserve(n + 3);
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        out.push_back(c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c));
    }
    if (cut) out += "...";
    return out;
}

std::string quoted(std::string_view text) { return "'" + bounded(text) + "'"; }

}  // namespace zelcli
