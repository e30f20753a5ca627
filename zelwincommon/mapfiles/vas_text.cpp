// Annotation texts: Shift-JIS bytes as the Windows code page has them, decoded by iconv.
#include <iconv.h>

#include <cerrno>

#include "zelwincommon/vector_annotations.h"

std::string zel_vas_text_utf8(const char* bytes, int length)
{
    std::string out;
    if (!bytes || length <= 0) return out;
    iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(bytes, static_cast<size_t>(length));
    char* in = const_cast<char*>(bytes);
    size_t in_left = static_cast<size_t>(length);
    char buffer[256];
    while (in_left > 0) {
        char* o = buffer;
        size_t o_left = sizeof buffer;
        const size_t rc = iconv(cd, &in, &in_left, &o, &o_left);
        out.append(buffer, static_cast<size_t>(o - buffer));
        if (rc != static_cast<size_t>(-1) || errno == E2BIG) continue;
        // A byte that starts no character (or a character cut off at the end): the replacement
        // character, and on with the next byte.
        out += "\xEF\xBF\xBD";
        ++in;
        --in_left;
    }
    iconv_close(cd);
    return out;
}

bool zel_vas_text_from_utf8(const std::string& utf8, std::string* bytes)
{
    bytes->clear();
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    char* in = const_cast<char*>(utf8.data());
    size_t in_left = utf8.size();
    char buffer[256];
    bool ok = true;
    while (ok && in_left > 0) {
        char* o = buffer;
        size_t o_left = sizeof buffer;
        const size_t rc = iconv(cd, &in, &in_left, &o, &o_left);
        bytes->append(buffer, static_cast<size_t>(o - buffer));
        ok = rc != static_cast<size_t>(-1) || errno == E2BIG;
    }
    iconv_close(cd);
    return ok;
}
