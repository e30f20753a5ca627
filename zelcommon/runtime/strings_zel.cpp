// Small helpers over fixed-size character buffers.
#include <cstring>

#include "zelcommon/strings_matrix.h"

namespace {
// These plain range tests do not depend on the locale, and they accept bytes above 127, which are
// negative where char is signed and not valid for the <cctype> functions.
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }
inline char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
inline char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
inline bool is_white(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
}  // namespace

void clear_strings(char* buf, int len)
{
    // The test also stops negative lengths, which the cast to size_t would turn into huge ones.
    if (len > 0) std::memset(buf, 0, static_cast<size_t>(len));
}

void SetStrChr(char* buf, char c, int len)
{
    if (len > 0) std::memset(buf, static_cast<unsigned char>(c), static_cast<size_t>(len));
}

// Works on exactly len bytes and does not stop at a terminator, so buf must really hold that many.
void str_upper(char* buf, int len)
{
    for (int i = 0; i < len; ++i) buf[i] = ascii_upper(buf[i]);
}

void str_lower(char* buf, int len)
{
    for (int i = 0; i < len; ++i) buf[i] = ascii_lower(buf[i]);
}

void chr_translate(char* text, char from, char to)
{
    for (char* p = text; *p; ++p)
        if (*p == from) *p = to;
}

void StrTrimRight_Pt(char* text, char c)
{
    size_t n = std::strlen(text);
    while (n > 0 && text[n - 1] == c) text[--n] = '\0';
}

unsigned char StrCompr(const char* a, const char* b, int n)
{
    // Comparing no characters counts as equal; a negative n must not reach the cast below.
    if (n <= 0) return 1;
    return std::strncmp(a, b, static_cast<size_t>(n)) == 0 ? 1 : 0;
}

unsigned char str_compr(const char* a, const char* b, int n) { return StrCompr(a, b, n); }

unsigned char str_compr_nocase(const char* a, const char* b, int n)
{
    for (int i = 0; i < n; ++i) {
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return 0;
        // Reached only when both bytes match, so b ends here too and reading on would leave both
        // strings.
        if (a[i] == '\0') return 1;
    }
    return 1;
}

// width counts the terminator: with width 6, "ab" becomes "ab" and three blanks. Longer text is
// not cut, and the buffer must hold width bytes.
void str_space(char* text, int width)
{
    if (width < 2) return;
    size_t len = std::strlen(text);
    const size_t want = static_cast<size_t>(width - 1);
    if (len >= want) return;
    std::memset(text + len, ' ', want - len);
    text[want] = '\0';
}

// Only a blank ends the first word, but rest then loses every kind of white space: "a\tb c  d"
// gives "a\tb" and "cd". Without a blank, rest is empty.
void space_cut_str(const char* text, char* first, char* rest)
{
    const char* blank = std::strchr(text, ' ');
    const size_t n = blank ? static_cast<size_t>(blank - text) : std::strlen(text);
    // Copy rest first: an output may not alias the text, but keep the reads ahead of the writes.
    char* r = rest;
    if (blank)
        for (const char* p = blank; *p; ++p)
            if (!is_white(*p)) *r++ = *p;
    *r = '\0';
    std::memmove(first, text, n);
    first[n] = '\0';
}

// Swaps the bytes of each pair and leaves an odd last byte in place: "abcde" becomes "badce". At
// most 2048 bytes are handled. Since src is copied to buf first, dst may be the same buffer.
void j_bi_swap(const char* src, char* dst, int len)
{
    char buf[2048 + 1];
    if (len <= 0) return;
    const int n = len > 2048 ? 2048 : len;
    std::memcpy(buf, src, static_cast<size_t>(n));
    buf[n] = '\0';
    for (int i = 0; i + 1 < n; i += 2) {
        const char t = buf[i];
        buf[i] = buf[i + 1];
        buf[i + 1] = t;
    }
    // As strncpy: copy up to the first terminator, then pad with terminators to n bytes.
    const size_t copied = std::strlen(buf);
    // Exactly n bytes of dst are written; when they hold no zero byte, the caller has to supply
    // the terminator.
    std::memcpy(dst, buf, copied);
    std::memset(dst + copied, 0, static_cast<size_t>(n) - copied);
}

int check_int(const char* text)
{
    const size_t len = std::strlen(text);
    // Leading blanks count towards the eight characters. The largest accepted value is 99999999,
    // which fits a 32-bit int.
    if (len < 1 || len > 8) return 0;
    const char* p = text;
    while (*p == ' ') ++p;
    if (*p == '\0') return 0;
    for (; *p; ++p)
        if (!is_digit(*p)) return 0;
    return 1;
}

// Tests the form only: the number of digits is not limited, so an accepted text may be too large
// for an int.
int isint(const char* text)
{
    if (!is_digit(text[0]) && text[0] != '-') return 0;
    for (const char* p = text + 1; *p; ++p)
        if (!is_digit(*p)) return 0;
    return 1;
}

int isfloat(const char* text)
{
    if (!is_digit(text[0]) && text[0] != '-') return 0;
    bool dot = false;
    for (const char* p = text + 1; *p; ++p) {
        // Only the first dot is let through; a second one falls to the digit test and fails.
        if (*p == '.' && !dot) {
            dot = true;
            continue;
        }
        if (!is_digit(*p)) return 0;
    }
    return 1;
}

// Drops the last two characters whatever they are, then at most count - 1 trailing zeros.
// "12.500000" with count 3 becomes "12.5000" and then "12.50".
void float_adjst(char* text, int count)
{
    size_t len = std::strlen(text);
    // Texts shorter than two characters become empty; subtracting 2 from their unsigned length
    // would wrap round.
    len = len >= 2 ? len - 2 : 0;
    text[len] = '\0';
    for (int i = 0; i < count - 1 && len > 0 && text[len - 1] == '0'; ++i) text[--len] = '\0';
}
