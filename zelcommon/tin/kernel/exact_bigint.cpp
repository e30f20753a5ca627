// Signed integers of a few thousand bits: just what the two determinants need.
#include "tin/kernel/exact_bigint.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <vector>

namespace zel_exact::detail {
namespace {

// Sign-and-magnitude integer whose magnitude is a vector of 32-bit limbs that grows as needed, so
// no sum or product overflows. Both determinants take one path: AsIntegers puts the doubles on a
// common power-of-two scale through Shifted, the operators evaluate the formula, and Sign reads
// the answer. Results are trimmed of leading zero limbs and zero is never negative; Compare and
// Sign depend on that form.
class BigInt {
public:
    BigInt() = default;

    // mantissa * 2^shift, negated when negative.
    static BigInt Shifted(uint64_t mantissa, int shift, bool negative)
    {
        BigInt r;
        // A zero input does not count towards the common scale, so its shift may be negative;
        // returning here keeps it out of the limb count below.
        if (mantissa == 0) return r;
        r.mag_.assign(static_cast<size_t>(shift / 32), 0u);
        const int s = shift % 32;
        // The whole limbs of the shift are already in place, so s is at most 31 and the value
        // needs at most 95 bits, which three limbs hold.
        const unsigned __int128 v = static_cast<unsigned __int128>(mantissa) << s;
        for (int k = 0; k < 3; ++k) r.mag_.push_back(static_cast<uint32_t>(v >> (32 * k)));
        r.Trim();
        r.negative_ = negative;
        return r;
    }

    int Sign() const { return mag_.empty() ? 0 : negative_ ? -1 : 1; }

    BigInt operator-() const
    {
        BigInt r = *this;
        r.negative_ = !negative_ && !mag_.empty();
        return r;
    }
    BigInt operator-(const BigInt& o) const { return *this + (-o); }
    BigInt operator+(const BigInt& o) const
    {
        if (negative_ == o.negative_) return Make(Add(mag_, o.mag_), negative_);
        // With opposite signs the smaller magnitude is taken from the larger, because Sub cannot
        // go below zero: 5 + (-7) compares as less, computes 7 - 5 and takes the sign of -7.
        const int c = Compare(mag_, o.mag_);
        if (c == 0) return BigInt();
        return c > 0 ? Make(Sub(mag_, o.mag_), negative_) : Make(Sub(o.mag_, mag_), o.negative_);
    }
    BigInt operator*(const BigInt& o) const
    {
        if (mag_.empty() || o.mag_.empty()) return BigInt();
        std::vector<uint32_t> r(mag_.size() + o.mag_.size(), 0u);
        for (size_t i = 0; i < mag_.size(); ++i) {
            uint64_t carry = 0;
            for (size_t j = 0; j < o.mag_.size(); ++j) {
                // Cannot overflow: (2^32 - 1)^2 + 2 * (2^32 - 1) is exactly 2^64 - 1.
                const uint64_t t = static_cast<uint64_t>(mag_[i]) * o.mag_[j] + r[i + j] + carry;
                r[i + j] = static_cast<uint32_t>(t);
                carry = t >> 32;
            }
            // Earlier rows end one limb lower, so this limb is still zero and can be assigned.
            r[i + o.mag_.size()] = static_cast<uint32_t>(carry);
        }
        return Make(std::move(r), negative_ != o.negative_);
    }

private:
    using Mag = std::vector<uint32_t>;  // least significant limb first, no leading zeros
    void Trim()
    {
        while (!mag_.empty() && mag_.back() == 0) mag_.pop_back();
    }
    static BigInt Make(Mag m, bool negative)
    {
        BigInt r;
        r.mag_ = std::move(m);
        r.Trim();
        r.negative_ = negative && !r.mag_.empty();
        return r;
    }
    static int Compare(const Mag& a, const Mag& b)
    {
        // More limbs means larger only because magnitudes carry no leading zeros.
        if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
        for (size_t i = a.size(); i-- > 0;)
            if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
        return 0;
    }
    static Mag Add(const Mag& a, const Mag& b)
    {
        // One limb more than the longer operand takes the final carry; Make trims it when unused.
        Mag r(std::max(a.size(), b.size()) + 1, 0u);
        uint64_t carry = 0;
        for (size_t i = 0; i < r.size(); ++i) {
            const uint64_t t = carry + (i < a.size() ? a[i] : 0u) + (i < b.size() ? b[i] : 0u);
            r[i] = static_cast<uint32_t>(t);
            carry = t >> 32;
        }
        return r;
    }
    static Mag Sub(const Mag& a, const Mag& b)  // |a| > |b|
    {
        Mag r(a.size(), 0u);
        int64_t borrow = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            int64_t t = static_cast<int64_t>(a[i]) - borrow - (i < b.size() ? static_cast<int64_t>(b[i]) : 0);
            // The borrow is read before t is corrected. For 2^32 - 1 the low limb gives -1, stored
            // as 2^32 - 1 with a borrow, and the high limb becomes 0.
            borrow = t < 0;
            if (t < 0) t += static_cast<int64_t>(1) << 32;
            r[i] = static_cast<uint32_t>(t);
        }
        return r;
    }

    Mag mag_;
    bool negative_ = false;
};

// The inputs as integers on one scale: value = integer * 2^low, low the smallest exponent of a
// mantissa bit among them. False when one is not finite.
template <size_t N>
bool AsIntegers(const double (&v)[N], BigInt (&out)[N])
{
    int low = std::numeric_limits<int>::max();
    uint64_t mantissa[N];
    int exponent[N];
    for (size_t k = 0; k < N; ++k) {
        if (!std::isfinite(v[k])) return false;
        int e = 0;
        const double m = std::frexp(std::fabs(v[k]), &e);  // |v| = m * 2^e, m in [0.5, 1)
        // m * 2^53 is an integer for every double, subnormals included.
        mantissa[k] = static_cast<uint64_t>(std::ldexp(m, 53));
        exponent[k] = e - 53;
        if (mantissa[k] != 0) low = std::min(low, exponent[k]);
    }
    // For 3 and 0.5 the exponents are -51 and -53, so low is -53 and the integers are 3 * 2^53 and
    // 2^52.
    for (size_t k = 0; k < N; ++k) out[k] = BigInt::Shifted(mantissa[k], exponent[k] - low, v[k] < 0);
    return true;
}

double SignOf(const BigInt& b) { return static_cast<double>(b.Sign()); }

}  // namespace

double orient2d_bigint(double ax, double ay, double bx, double by, double cx, double cy)
{
    const double v[6] = {ax, ay, bx, by, cx, cy};
    BigInt w[6];
    if (!AsIntegers(v, w)) return std::numeric_limits<double>::quiet_NaN();
    const BigInt acx = w[0] - w[4], acy = w[1] - w[5], bcx = w[2] - w[4], bcy = w[3] - w[5];
    // Each term is a product of two differences, so the common scale multiplies the determinant by
    // a positive power of two and leaves its sign alone. For (0,0), (1,0), (0,1) it is 0 * -1 -
    // (-1 * 1) = 1 before scaling, counter-clockwise.
    return SignOf(acx * bcy - acy * bcx);
}

double incircle_bigint(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy)
{
    const double v[8] = {ax, ay, bx, by, cx, cy, dx, dy};
    BigInt w[8];
    if (!AsIntegers(v, w)) return std::numeric_limits<double>::quiet_NaN();
    const BigInt adx = w[0] - w[6], ady = w[1] - w[7];
    const BigInt bdx = w[2] - w[6], bdy = w[3] - w[7];
    const BigInt cdx = w[4] - w[6], cdy = w[5] - w[7];
    const BigInt alift = adx * adx + ady * ady;
    const BigInt blift = bdx * bdx + bdy * bdy;
    const BigInt clift = cdx * cdx + cdy * cdy;
    return SignOf(alift * (bdx * cdy - cdx * bdy) + blift * (cdx * ady - adx * cdy) + clift * (adx * bdy - bdx * ady));
}

}  // namespace zel_exact::detail
