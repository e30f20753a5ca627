// Cp_dms: one angle as degrees, minutes and seconds, each part with the angle's sign.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "zelcommon/geodesy.h"
#include "zelsupport/byte_order.h"

namespace {

// Whole units of `value` (truncated toward zero) for a unit of `unit` seconds, so that
// the rest keeps the sign of the value and stays below one unit in size even where the
// product with the rounded reciprocal lands on the wrong side of a whole number.
int whole_units(double value, double unit, double reciprocal)
{
    double q = std::trunc(value * reciprocal);
    // NaN, infinities and angles beyond any integer count keep everything in the rest.
    if (!(std::fabs(q) < 2.0e9)) return 0;
    double rest = value - q * unit;
    if (value >= 0) {
        if (rest < 0)
            q -= 1;
        else if (rest >= unit)
            q += 1;
    } else {
        if (rest > 0)
            q += 1;
        else if (rest <= -unit)
            q -= 1;
    }
    return static_cast<int>(q);
}

// Decimal value of at most n characters, stopping at a NUL; the count read goes to *got.
int field_value(const char* p, int n, int* got)
{
    char tmp[8] = {};
    int i = 0;
    for (; i < n && p[i] != '\0'; ++i) tmp[i] = p[i];
    *got = i;
    return std::atoi(tmp);
}

// printf-style "%0*d" of v into exactly `width` characters; false when it needs more.
bool put_field(char* out, int width, int v)
{
    char tmp[16];
    int n = std::snprintf(tmp, sizeof tmp, "%0*d", width, v);
    if (n != width) return false;
    std::memcpy(out, tmp, static_cast<size_t>(width));
    return true;
}

}  // namespace

Cp_dms::Cp_dms(double total_seconds) : status(-1) { from_second(total_seconds); }

Cp_dms::Cp_dms(int d, int m, double s) : status(-1), degrees(d), minutes(m), seconds(s) {}

void Cp_dms::Clear()
{
    status = -1;
    degrees = 0;
    minutes = 0;
    seconds = 0.0;
}

void Cp_dms::set(int d, int m, double s)
{
    degrees = d;
    minutes = m;
    seconds = s;
}

void Cp_dms::set(int d, int m, int s) { set(d, m, static_cast<double>(s)); }

double Cp_dms::to_second() const { return minutes * 60.0 + degrees * 3600.0 + seconds; }

void Cp_dms::from_second(double total)
{
    degrees = whole_units(total, 3600.0, 1.0 / 3600.0);
    double rest = total - degrees * 3600.0;
    minutes = whole_units(rest, 60.0, 1.0 / 60.0);
    seconds = rest - minutes * 60.0;
}

double Cp_dms::to_degree() const { return degrees + minutes * (1.0 / 60.0) + seconds * (1.0 / 3600.0); }

void Cp_dms::from_degree(double deg)
{
    if (!(std::fabs(deg) < 2.0e9)) {  // NaN or out of range: nothing to split
        degrees = 0;
        minutes = 0;
        seconds = deg * 3600.0;
        return;
    }
    degrees = static_cast<int>(std::trunc(deg));
    double frac_minutes = (deg - degrees) * 60.0;
    minutes = static_cast<int>(std::trunc(frac_minutes));
    seconds = (frac_minutes - minutes) * 60.0;
}

double Cp_dms::to_dd100() const { return degrees * 10000.0 + minutes * 100.0 + seconds; }

void Cp_dms::from_dd100(double packed)
{
    degrees = whole_units(packed, 10000.0, 0.0001);
    double rest = packed - degrees * 10000.0;
    minutes = whole_units(rest, 100.0, 0.01);
    seconds = rest - minutes * 100.0;
}

bool Cp_dms::from_buffer(const char* buf)
{
    if (!buf) return false;
    int got_d = 0, got_m = 0, got_s = 0;
    int d = field_value(buf, 3, &got_d);
    if (got_d < 3) return false;
    int m = field_value(buf + 3, 2, &got_m);
    if (got_m < 2) return false;
    int s = field_value(buf + 5, 2, &got_s);
    if (got_s < 2) return false;
    degrees = d;
    minutes = m;
    seconds = s;
    status = 0;
    return true;
}

bool Cp_dms::to_buffer(char* buf) const
{
    char tmp[7];
    if (!(std::fabs(seconds) < 100.0)) return false;
    if (!put_field(tmp, 3, degrees) || !put_field(tmp + 3, 2, minutes) ||
        !put_field(tmp + 5, 2, static_cast<int>(std::trunc(seconds))))
        return false;
    std::memcpy(buf, tmp, sizeof tmp);
    return true;
}

std::string Cp_dms::ToString() const
{
    // Round the seconds as "%.0f" would, then carry a full minute so that 59.6 seconds
    // reads as the next minute and never as "60".
    int d = degrees, m = minutes;
    double s = std::nearbyint(seconds);
    if (s >= 60.0) {
        s -= 60.0;
        if (++m >= 60) {
            m -= 60;
            ++d;
        }
    } else if (s <= -60.0) {
        s += 60.0;
        if (--m <= -60) {
            m += 60;
            --d;
        }
    }
    if (s == 0.0) s = 0.0;  // no "-0" after a carry
    char out[64];
    std::snprintf(out, sizeof out, "%03d\xDF%02d'%02.0f\"", d, m, s);
    return out;
}

Cp_dms Cp_dms::operator+(const Cp_dms& b) const { return Cp_dms(to_second() + b.to_second()); }
Cp_dms Cp_dms::operator-(const Cp_dms& b) const { return Cp_dms(to_second() - b.to_second()); }
Cp_dms Cp_dms::operator*(double factor) const { return Cp_dms(to_second() * factor); }

Cp_dms Cp_dms::operator/(double divisor) const
{
    if (divisor == 0.0) return Cp_dms(0, 0, 0.0);
    return Cp_dms(to_second() / divisor);
}

double Cp_dms::operator/(const Cp_dms& divisor) const
{
    double d = divisor.to_degree();
    if (d == 0.0) return 0.0;
    return to_degree() / d;
}

bool Cp_dms::operator==(const Cp_dms& b) const { return to_second() == b.to_second(); }
bool Cp_dms::operator!=(const Cp_dms& b) const { return to_second() != b.to_second(); }
bool Cp_dms::operator>(const Cp_dms& b) const { return to_second() > b.to_second(); }
bool Cp_dms::operator<(const Cp_dms& b) const { return to_second() < b.to_second(); }

int Cp_dms::read(FILE* fp)
{
    unsigned char b[20];
    if (!fp || std::fread(b, 1, sizeof b, fp) != sizeof b) return 0;
    using zelsupport::ByteOrder;
    using zelsupport::decode;
    status = decode<int32_t>(b, ByteOrder::little);
    degrees = decode<int32_t>(b + 4, ByteOrder::little);
    minutes = decode<int32_t>(b + 8, ByteOrder::little);
    seconds = decode<double>(b + 12, ByteOrder::little);
    return 1;
}

int Cp_dms::write(FILE* fp) const
{
    unsigned char b[20];
    zelsupport::encode_little<int32_t>(status, b);
    zelsupport::encode_little<int32_t>(degrees, b + 4);
    zelsupport::encode_little<int32_t>(minutes, b + 8);
    zelsupport::encode_little<double>(seconds, b + 12);
    if (!fp || std::fwrite(b, 1, sizeof b, fp) != sizeof b) return 0;
    return 1;
}
