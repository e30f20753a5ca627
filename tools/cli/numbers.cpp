#include "zelcli/numbers.h"

#include <charconv>
#include <cmath>

namespace zelcli {

namespace {

// from_chars takes no '+'; a user may type one.
std::string_view without_plus(std::string_view text)
{
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
    return text;
}

}  // namespace

bool parse_number(std::string_view text, double* value)
{
    text = without_plus(text);
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return false;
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
