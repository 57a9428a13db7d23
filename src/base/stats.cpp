#include "base/stats.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace corvane::base {

namespace {

// A non-negative integer of any size, little-endian 32-bit limbs, no
// leading zero limb. Only what the exact mean and variance need.
class Big {
public:
    Big() = default;
    explicit Big(std::uint64_t v) {
        while (v) {
            limbs_.push_back(static_cast<std::uint32_t>(v));
            v >>= 32;
        }
    }

    bool zero() const { return limbs_.empty(); }
    int bits() const {
        if (limbs_.empty()) return 0;
        return static_cast<int>(32 * (limbs_.size() - 1)) + (32 - __builtin_clz(limbs_.back()));
    }
    bool bit(int i) const {
        const auto limb = static_cast<std::size_t>(i / 32);
        return limb < limbs_.size() && (limbs_[limb] >> (i % 32)) & 1u;
    }

    Big shifted(int n) const {
        if (zero() || n == 0) return *this;
        Big out;
        const auto whole = static_cast<std::size_t>(n / 32);
        const int part = n % 32;
        out.limbs_.assign(whole, 0);
        std::uint32_t carry = 0;
        for (std::uint32_t l : limbs_) {
            out.limbs_.push_back(part ? (l << part) | carry : l);
            carry = part ? l >> (32 - part) : 0;
        }
        if (carry) out.limbs_.push_back(carry);
        return out;
    }

    friend int compare(const Big& a, const Big& b) {
        if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
        for (std::size_t i = a.limbs_.size(); i-- > 0;)
            if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
        return 0;
    }
    friend Big operator+(const Big& a, const Big& b) {
        Big out;
        std::uint64_t carry = 0;
        for (std::size_t i = 0; i < std::max(a.limbs_.size(), b.limbs_.size()); ++i) {
            carry += (i < a.limbs_.size() ? a.limbs_[i] : 0u);
            carry += (i < b.limbs_.size() ? b.limbs_[i] : 0u);
            out.limbs_.push_back(static_cast<std::uint32_t>(carry));
            carry >>= 32;
        }
        if (carry) out.limbs_.push_back(static_cast<std::uint32_t>(carry));
        return out;
    }
    // a - b for a >= b.
    friend Big operator-(const Big& a, const Big& b) {
        Big out;
        std::int64_t borrow = 0;
        for (std::size_t i = 0; i < a.limbs_.size(); ++i) {
            std::int64_t d = static_cast<std::int64_t>(a.limbs_[i]) - borrow - (i < b.limbs_.size() ? b.limbs_[i] : 0u);
            borrow = d < 0;
            if (d < 0) d += std::int64_t(1) << 32;
            out.limbs_.push_back(static_cast<std::uint32_t>(d));
        }
        out.trim();
        return out;
    }
    friend Big operator*(const Big& a, const Big& b) {
        if (a.zero() || b.zero()) return {};
        Big out;
        out.limbs_.assign(a.limbs_.size() + b.limbs_.size(), 0);
        for (std::size_t i = 0; i < a.limbs_.size(); ++i) {
            std::uint64_t carry = 0;
            for (std::size_t j = 0; j < b.limbs_.size(); ++j) {
                const std::uint64_t t = static_cast<std::uint64_t>(a.limbs_[i]) * b.limbs_[j] + out.limbs_[i + j] + carry;
                out.limbs_[i + j] = static_cast<std::uint32_t>(t);
                carry = t >> 32;
            }
            out.limbs_[i + b.limbs_.size()] = static_cast<std::uint32_t>(carry);
        }
        out.trim();
        return out;
    }

    // this >> 1, in place.
    void halve() {
        for (std::size_t i = 0; i < limbs_.size(); ++i)
            limbs_[i] = (limbs_[i] >> 1) | (i + 1 < limbs_.size() ? limbs_[i + 1] << 31 : 0u);
        trim();
    }
    // this - b for this >= b, in place.
    void subtract(const Big& b) {
        std::uint32_t borrow = 0;
        for (std::size_t i = 0; i < limbs_.size(); ++i) {
            const std::uint64_t take = std::uint64_t(i < b.limbs_.size() ? b.limbs_[i] : 0u) + borrow;
            borrow = limbs_[i] < take;
            limbs_[i] = static_cast<std::uint32_t>(limbs_[i] - take);
            if (borrow == 0 && i + 1 >= b.limbs_.size()) break;
        }
        trim();
    }

private:
    void trim() {
        while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
    }
    std::vector<std::uint32_t> limbs_;
};

// A signed exact integer: sign and magnitude.
struct Signed {
    bool negative = false;
    Big magnitude;
};

Signed add(const Signed& a, const Signed& b) {
    if (a.negative == b.negative) return {a.negative, a.magnitude + b.magnitude};
    const int c = compare(a.magnitude, b.magnitude);
    if (c == 0) return {};
    if (c > 0) return {a.negative, a.magnitude - b.magnitude};
    return {b.negative, b.magnitude - a.magnitude};
}

// p / q rounded to the nearest double, ties to even (q > 0; results in
// the normal range).
double divide(const Big& p, const Big& q) {
    if (p.zero()) return 0.0;
    // Scale so that the quotient has 55 or 56 bits: 53 kept, the rest and
    // the remainder decide the rounding.
    const int s = 55 - (p.bits() - q.bits());
    Big r = s >= 0 ? p.shifted(s) : p;
    // The divisor shifted 57 places, then halved step by step: the low
    // places it loses are zeros, so each step is the divisor shifted i
    // places, without a new number per step.
    Big t = (s >= 0 ? q : q.shifted(-s)).shifted(57);
    std::uint64_t quotient = 0;
    for (int i = 57; i >= 0; --i) {
        if (compare(r, t) >= 0) {
            r.subtract(t);
            quotient |= std::uint64_t(1) << i;
        }
        t.halve();
    }
    const int length = 64 - __builtin_clzll(quotient);
    const int drop = length - 53;
    std::uint64_t mantissa = quotient >> drop;
    const std::uint64_t rest = quotient & ((std::uint64_t(1) << drop) - 1);
    const std::uint64_t half = std::uint64_t(1) << (drop - 1);
    if (rest > half || (rest == half && (!r.zero() || (mantissa & 1)))) ++mantissa;
    return std::ldexp(static_cast<double>(mantissa), drop - s);
}

// Whole values of moderate size (the usual counts): exact in 64-bit and
// 128-bit integers, each result rounded once by a single division of two
// exactly held doubles. False when the values or sums leave that range.
bool whole_mean_pstdev(std::span<const double> values, MeanDeviation& out) {
    constexpr double LIMIT = 2147483648.0;  // 2^31
    const auto n = static_cast<std::int64_t>(values.size());
    if (n > (std::int64_t(1) << 20)) return false;
    std::int64_t sum = 0;
    for (double v : values) {
        if (!(std::fabs(v) < LIMIT) || v != std::floor(v)) return false;
        sum += static_cast<std::int64_t>(v);
    }
    unsigned __int128 squares = 0;
    for (double v : values) {
        const std::int64_t d = n * static_cast<std::int64_t>(v) - sum;
        const auto a = static_cast<unsigned __int128>(d < 0 ? -d : d);
        squares += a * a;
    }
    const auto cube = static_cast<unsigned __int128>(n) * n * n;
    constexpr auto EXACT = static_cast<unsigned __int128>(1) << 53;
    if (squares >= EXACT || cube >= EXACT) return false;
    out.mean = static_cast<double>(sum) / static_cast<double>(n);
    out.deviation = squares == 0 ? 0.0 : std::sqrt(static_cast<double>(squares) / static_cast<double>(cube));
    return true;
}

}  // namespace

MeanDeviation mean_pstdev(std::span<const double> values) {
    MeanDeviation out;
    if (values.empty()) return out;
    if (whole_mean_pstdev(values, out)) return out;
    // Every double is m * 2^e with a whole m: bring all to the smallest e.
    struct Parts {
        bool negative;
        std::uint64_t mantissa;
        int exponent;
    };
    std::vector<Parts> parts;
    parts.reserve(values.size());
    int lowest = 0;
    bool any = false;
    for (double v : values) {
        if (v == 0.0) {
            parts.push_back({false, 0, 0});
            continue;
        }
        int e = 0;
        const double f = std::frexp(std::fabs(v), &e);  // f in [0.5, 1)
        auto m = static_cast<std::uint64_t>(std::ldexp(f, 53));
        e -= 53;
        while ((m & 1) == 0) {
            m >>= 1;
            ++e;
        }
        parts.push_back({v < 0, m, e});
        lowest = any ? std::min(lowest, e) : e;
        any = true;
    }
    if (!any) return out;
    std::vector<Signed> scaled;
    scaled.reserve(parts.size());
    Signed sum;
    for (const auto& p : parts) {
        Signed x{p.negative, Big(p.mantissa).shifted(p.mantissa ? p.exponent - lowest : 0)};
        sum = add(sum, x);
        scaled.push_back(std::move(x));
    }
    const Big n(values.size());
    // mean = sum / n * 2^lowest
    const double mean = divide(sum.magnitude, n);
    out.mean = std::ldexp(sum.negative ? -mean : mean, lowest);
    // variance = sum((n x - sum)^2) / n^3 * 2^(2 lowest)
    Big squares;
    for (const auto& x : scaled) {
        const Signed d = add({x.negative, x.magnitude * n}, {!sum.negative, sum.magnitude});
        squares = squares + d.magnitude * d.magnitude;
    }
    if (squares.zero()) return out;
    const double variance = std::ldexp(divide(squares, n * n * n), 2 * lowest);
    out.deviation = std::sqrt(variance);
    return out;
}

}  // namespace corvane::base
