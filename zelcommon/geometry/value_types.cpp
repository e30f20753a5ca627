/*
 * Implements planar integer, planar double and spatial double points that carry an id, plus the
 * conversions between their lists. Setters and assignments move the id along with the coordinates,
 * while setters given bare coordinates reset it to 0. Sums and differences take the right
 * operand's id, scaling keeps the point's own, and Center averages the two ids. Going from spatial
 * to planar drops z, and going back fills it with 0.0. Pointer arguments are dereferenced
 * unchecked, so they must not be null.
 */
#include "zelcommon/value_types.h"

#include <cmath>

#include "geometry/scaled_length.h"

namespace {
// Sum in 64 bits: two large ids must not overflow before the halving.
inline int32_t mean_id(int32_t a, int32_t b) { return static_cast<int32_t>((static_cast<int64_t>(a) + b) / 2); }
}  // namespace

// ---- Cp_int2 ----

void Cp_int2::Set(int32_t x_, int32_t y_)
{
    id = 0;
    x = x_;
    y = y_;
}
void Cp_int2::Set(int32_t id_, int32_t x_, int32_t y_)
{
    id = id_;
    x = x_;
    y = y_;
}
// Rounds to nearest with ties going up, since floor(v + 0.5) turns 2.5 into 3 and -2.5 into -2.
// Assignment from a Cp_dbl2 truncates instead, so the two routes can differ by one.
void Cp_int2::Set(int32_t id_, double x_, double y_)
{
    id = id_;
    x = static_cast<int32_t>(std::floor(x_ + 0.5));
    y = static_cast<int32_t>(std::floor(y_ + 0.5));
}
void Cp_int2::Clear()
{
    id = 0;
    x = 0;
    y = 0;
}

// Drops the fraction toward zero: 2.7 gives 2 and -2.7 gives -2. The result is a bool, not a
// reference, so assignments of this kind cannot be chained.
bool Cp_int2::operator=(const Cp_dbl2& p)
{
    id = p.id;
    x = static_cast<int32_t>(p.x);
    y = static_cast<int32_t>(p.y);
    return true;
}

Cp_int2 Cp_int2::operator+(const Cp_int2& q) const { return Cp_int2(q.id, x + q.x, y + q.y); }
Cp_int2 Cp_int2::operator-(const Cp_int2& q) const { return Cp_int2(q.id, x - q.x, y - q.y); }
Cp_int2 Cp_int2::operator*(int k) const { return Cp_int2(id, x * k, y * k); }
Cp_int2 Cp_int2::operator/(int k) const
{
    // Integer division by zero is undefined behaviour, so a zero divisor yields the zero point;
    // its id is 0 as well, and the caller loses the original one.
    if (k == 0) return Cp_int2(0, 0, 0);
    return Cp_int2(id, x / k, y / k);
}

// ---- Cp_dbl2 ----

Cp_dbl2::Cp_dbl2(const Cp_dbl2* p) : id(p->id), x(p->x), y(p->y) {}
Cp_dbl2::Cp_dbl2(const Cp_dbl3* p) : id(p->id), x(p->x), y(p->y) {}

void Cp_dbl2::Set(double x_, double y_)
{
    id = 0;
    x = x_;
    y = y_;
}
void Cp_dbl2::Set(int32_t id_, double x_, double y_)
{
    id = id_;
    x = x_;
    y = y_;
}
void Cp_dbl2::Set(const Cp_dbl2* p)
{
    id = p->id;
    x = p->x;
    y = p->y;
}
void Cp_dbl2::Set(const Cp_dbl3* p)
{
    id = p->id;
    x = p->x;
    y = p->y;
}
void Cp_dbl2::Set(const Cp_int2* p)
{
    id = p->id;
    x = p->x;
    y = p->y;
}
// Cleared coordinates are real zeros, unlike those of a default-constructed point, which are
// ZEL_UNSET.
void Cp_dbl2::Clear()
{
    id = 0;
    x = 0.0;
    y = 0.0;
}

bool Cp_dbl2::operator=(const Cp_dbl3& p)
{
    Set(&p);
    return true;
}
bool Cp_dbl2::operator=(const Cp_int2& p)
{
    Set(&p);
    return true;
}

// The tolerance is absolute and applies to each coordinate separately; ids are ignored. Closeness
// does not carry over: a may equal b and b equal c while a differs from c.
bool Cp_dbl2::operator==(const Cp_dbl2& q) const { return std::fabs(x - q.x) <= 1e-7 && std::fabs(y - q.y) <= 1e-7; }
bool Cp_dbl2::operator!=(const Cp_dbl2& q) const { return !(*this == q); }

Cp_dbl2 Cp_dbl2::operator+(const Cp_dbl2& q) const { return Cp_dbl2(q.id, x + q.x, y + q.y); }
Cp_dbl2 Cp_dbl2::operator-(const Cp_dbl2& q) const { return Cp_dbl2(q.id, x - q.x, y - q.y); }
Cp_dbl2 Cp_dbl2::operator*(double k) const { return Cp_dbl2(id, x * k, y * k); }
Cp_dbl2 Cp_dbl2::operator/(double k) const
{
    if (k == 0.0) return Cp_dbl2(0, 0.0, 0.0);
    const double r = 1.0 / k;
    return Cp_dbl2(id, x * r, y * r);
}

// Each field is computed from the same field of a and b alone, so this point may itself be a or b.
void Cp_dbl2::Center(const Cp_dbl2* a, const Cp_dbl2* b)
{
    id = mean_id(a->id, b->id);
    x = (a->x + b->x) / 2.0;
    y = (a->y + b->y) / 2.0;
}
void Cp_dbl2::Center(Cp_dbl2 a, Cp_dbl2 b) { Center(&a, &b); }
void Cp_dbl2::Center(const Cp_dbl3* a, const Cp_dbl3* b)
{
    id = mean_id(a->id, b->id);
    x = (a->x + b->x) / 2.0;
    y = (a->y + b->y) / 2.0;
}
void Cp_dbl2::Center(Cp_dbl3 a, Cp_dbl3 b) { Center(&a, &b); }

void Cp_dbl2::shift(double dx, double dy)
{
    x += dx;
    y += dy;
}
// Places this point at p plus the offset. Its former coordinates are discarded, but its id stays
// and p's is not taken.
void Cp_dbl2::shift(Cp_dbl2 p, double dx, double dy)
{
    x = p.x + dx;
    y = p.y + dy;
}

double Cp_dbl2::distance(const Cp_dbl2* p) const { return std::hypot(p->x - x, p->y - y); }
double Cp_dbl2::distance(const Cp_dbl3* p) const { return std::hypot(p->x - x, p->y - y); }

// m holds two row pointers of at least three values each, the third being the translation.
Cp_dbl2 Cp_dbl2::affin(double** m) const
{
    return Cp_dbl2(id, m[0][0] * x + m[0][1] * y + m[0][2], m[1][0] * x + m[1][1] * y + m[1][2]);
}

// Moves t units from a toward b, so t is a length, not a fraction of the segment. For a = (1, 1),
// b = (4, 5), t = 10 the difference is (3, 4), len is 5, and the result is (1 + 30/5, 1 + 40/5) =
// (7, 9).
int Cp_dbl2::encho(const Cp_dbl2* a, const Cp_dbl2* b, double t)
{
    double dx, dy;
    internal::difference(a->x, b->x, &dx, a->y, b->y, &dy);
    const double len = std::hypot(dx, dy);
    if (len == 0.0) {
        // Without a direction the result is a copy of a, id included; the return value 0 tells
        // this apart from a constructed point, whose id is 0.
        Set(a);
        return 0;
    }
    id = 0;
    const double tx = t * dx, ty = t * dy;
    if (internal::normal_magnitude(len) && std::isfinite(tx) && std::isfinite(ty)) {
        x = a->x + tx / len;
        y = a->y + ty / len;
        return 1;
    }
    // t times the difference, or its length, overflows (or the length is subnormal, with its
    // precision lost) where t times the unit vector is sound.
    internal::make_unit(&dx, &dy);
    x = a->x + t * dx;
    y = a->y + t * dy;
    return 1;
}

// ---- Cp_dbl3 ----

Cp_dbl3::Cp_dbl3(const Cp_dbl3* p) : id(p->id), x(p->x), y(p->y), z(p->z) {}

void Cp_dbl3::Set(double x_, double y_, double z_)
{
    id = 0;
    x = x_;
    y = y_;
    z = z_;
}
void Cp_dbl3::Set(int32_t id_, double x_, double y_, double z_)
{
    id = id_;
    x = x_;
    y = y_;
    z = z_;
}
// z becomes 0.0, which counts as a present height, not as unset.
void Cp_dbl3::Set(const Cp_dbl2* p)
{
    id = p->id;
    x = p->x;
    y = p->y;
    z = 0.0;
}

Cp_dbl3& Cp_dbl3::operator=(const Cp_dbl2& p)
{
    Set(&p);
    return *this;
}

bool Cp_dbl3::operator==(const Cp_dbl3& q) const
{
    return std::fabs(x - q.x) <= 1e-7 && std::fabs(y - q.y) <= 1e-7 && std::fabs(z - q.z) <= 1e-7;
}

void Cp_dbl3::Center(Cp_dbl3 a, Cp_dbl3 b)
{
    id = mean_id(a.id, b.id);
    x = (a.x + b.x) / 2.0;
    y = (a.y + b.y) / 2.0;
    z = (a.z + b.z) / 2.0;
}

// ---- list conversion ----

bool ConvertPntList(std::vector<Cp_dbl2>* src, std::vector<Cp_dbl3>* dst)
{
    // Earlier contents of dst are replaced, not appended to; an empty src leaves it empty and
    // still returns true.
    dst->clear();
    dst->reserve(src->size());
    for (const Cp_dbl2& p : *src) dst->emplace_back(p.id, p.x, p.y, 0.0);
    return true;
}

bool ConvertPntList(std::vector<Cp_dbl3>* src, std::vector<Cp_dbl2>* dst)
{
    dst->clear();
    dst->reserve(src->size());
    for (const Cp_dbl3& p : *src) dst->emplace_back(p.id, p.x, p.y);
    return true;
}
