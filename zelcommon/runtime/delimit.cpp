// The field splitter every comma-separated reader of the library uses.
#include "zelcommon/strings_matrix.h"

namespace {
inline char* skip_blanks(char* p)
{
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}
}  // namespace

int iDelimitStr_ZEL(char* text, char** fields, char delim, int capacity)
{
    if (capacity <= 0 || !fields) return 0;
    int n = 0;
    char* p = skip_blanks(text);
    if (*p != '\0') {
        for (;;) {
            fields[n++] = p;
            if (n == capacity) return n;  // the rest stays in the last field
            while (*p != '\0' && *p != delim) ++p;
            if (*p == '\0') break;
            *p = '\0';
            p = skip_blanks(p + 1);
        }
    }
    fields[n] = nullptr;
    return n;
}
