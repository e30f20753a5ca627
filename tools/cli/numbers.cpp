#include "zelcli/numbers.h"

#include <charconv>
#include <cmath>

#include "zelsupport/number_text.h"

namespace zelcli {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// from_chars takes no '+'; a user may type one.
std::string_view without_plus(std::string_view text)
{
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
    return text;
}

}  // namespace

bool parse_number(std::string_view text, double* value)
{
    // The support library's reader also takes blanks before a number, hexadecimal, inf and nan,
    // none of which a field may be: the field starts with its sign, a digit or the point.
    const size_t first = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    if (first >= text.size() || !(is_digit(text[first]) || text[first] == '.')) return false;
    if (text.find_first_of("xX") != std::string_view::npos) return false;
    const char* end = text.data() + text.size();
    const char* stop = nullptr;
    const double v = zelsupport::parse_leading_double(text.data(), end, &stop);
    if (stop != end || !std::isfinite(v)) return false;
    *value = v;
    return true;
}

bool parse_integer(std::string_view text, long long lo, long long hi, long long* value)
{
    text = without_plus(text);
    long long v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || v < lo || v > hi) return false;
    *value = v;
    return true;
}

}  // namespace zelcli
