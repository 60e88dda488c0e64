#pragma once

// The measures as the x86 computes them, in integers alone: each product
// rounded to a 64-bit mantissa, to nearest with ties to even, the last one
// rounded once to float. It needs nothing of the processor's floating point,
// so it tells any build what the x86 gives. Floats go in and out as their
// bit patterns.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace x87 {

// (-1)^negative * mantissa * 2^exponent, the mantissa's top bit set; a zero
// has mantissa 0. Every chain on a float radius stays far inside the
// extended format's exponent range (2^-447 to 2^386), so it is not bounded.
struct Extended {
    bool negative;
    int exponent;
    std::uint64_t mantissa;
};

inline constexpr std::uint64_t topBit = std::uint64_t{1} << 63;

// The chain's constants: 4, the double nearest pi (0x400921FB54442D18)
// widened, and 1/3 rounded to a 64-bit mantissa.
inline constexpr Extended fourValue{false, -61, topBit};
inline constexpr Extended piValue{false, -62, std::uint64_t{0x1921FB54442D18} << 11};
inline constexpr Extended thirdValue{false, -65, 0xAAAAAAAAAAAAAAAB};

// What t is multiplied by at each step, t starting as the radius.
enum class Factor { radius, four, pi, third };
inline constexpr std::array volumeChain{Factor::radius, Factor::radius, Factor::four, Factor::pi, Factor::third};
inline constexpr std::array surfaceAreaChain{Factor::radius, Factor::four, Factor::pi};

struct Wide {
    std::uint64_t high;
    std::uint64_t low;
};

// The exact 128-bit product from 32-bit halves, for compilers without a
// 128-bit integer (32-bit targets).
constexpr Wide multiplyByHalves(std::uint64_t a, std::uint64_t b)
{
    const std::uint64_t mask = 0xFFFFFFFF;
    const std::uint64_t lowLow = (a & mask) * (b & mask);
    const std::uint64_t highLow = (a >> 32) * (b & mask);
    const std::uint64_t lowHigh = (a & mask) * (b >> 32);
    const std::uint64_t highHigh = (a >> 32) * (b >> 32);
    const std::uint64_t middle = (lowLow >> 32) + (highLow & mask) + (lowHigh & mask);
    return {highHigh + (highLow >> 32) + (lowHigh >> 32) + (middle >> 32), (middle << 32) | (lowLow & mask)};
}

constexpr Wide multiplyWide(std::uint64_t a, std::uint64_t b)
{
#ifdef __SIZEOF_INT128__
    __extension__ using UInt128 = unsigned __int128;
    const UInt128 product = UInt128{a} * b;
    return {static_cast<std::uint64_t>(product >> 64), static_cast<std::uint64_t>(product)};
#else
    return multiplyByHalves(a, b);
#endif
}

// Whether dropped bits round the kept ones up: above half, or at half with
// the kept ones odd.
constexpr bool roundsUp(std::uint64_t kept, std::uint64_t dropped, std::uint64_t half)
{
    return dropped > half || (dropped == half && (kept & 1) != 0);
}

constexpr Extended fromFloat(std::uint32_t bits)
{
    const bool negative = (bits >> 31) != 0;
    const auto biased = static_cast<int>((bits >> 23) & 0xFF);
    std::uint64_t mantissa = bits & 0x7FFFFF;
    int exponent = -149;
    if (biased != 0) {
        mantissa |= 0x800000;
        exponent = biased - 150;
    }
    if (mantissa == 0) {
        return {negative, 0, 0};
    }
    const int shift = std::countl_zero(mantissa);
    return {negative, exponent - shift, mantissa << shift};
}

constexpr Extended multiply(Extended a, Extended b)
{
    const bool negative = a.negative != b.negative;
    if (a.mantissa == 0 || b.mantissa == 0) {
        return {negative, 0, 0};
    }
    const Wide product = multiplyWide(a.mantissa, b.mantissa);
    int exponent = a.exponent + b.exponent + 64;
    std::uint64_t kept = product.high;
    std::uint64_t dropped = product.low;
    if ((kept & topBit) == 0) {  // the product lies in [2^126, 2^127)
        kept = (kept << 1) | (dropped >> 63);
        dropped <<= 1;
        --exponent;
    }
    if (roundsUp(kept, dropped, topBit)) {
        ++kept;
        if (kept == 0) {
            kept = topBit;
            ++exponent;
        }
    }
    return {negative, exponent, kept};
}

// The bits below a float's last place: 40 for a normal float, more for a
// subnormal one; more than 64 means the value is below half the smallest
// subnormal.
constexpr int floatDroppedBits(Extended x)
{
    const int lowestNormal = -126 - 63;
    return x.exponent >= lowestNormal ? 40 : 40 + lowestNormal - x.exponent;
}

constexpr std::uint64_t lowBits(std::uint64_t value, int count)
{
    return count >= 64 ? value : value & ((std::uint64_t{1} << count) - 1);
}

// x rounded to float, to nearest with ties to even; beyond the largest
// float, an infinity.
constexpr std::uint32_t toFloat(Extended x)
{
    const std::uint32_t sign = x.negative ? 0x80000000 : 0;
    const int dropped = floatDroppedBits(x);
    if (x.mantissa == 0 || dropped > 64) {
        return sign;
    }
    std::uint64_t kept = dropped == 64 ? 0 : x.mantissa >> dropped;
    const std::uint64_t half = std::uint64_t{1} << (dropped - 1);
    if (roundsUp(kept, lowBits(x.mantissa, dropped), half)) {
        ++kept;
    }
    // A normal float's biased exponent, minus the leading bit that the
    // mantissa adds back; a carry out of the mantissa moves it up by itself.
    // A subnormal one (and the smallest normal, rounded up to) is the kept bits.
    const std::uint64_t magnitude =
        dropped == 40 ? (static_cast<std::uint64_t>(x.exponent + 63 + 126) << 23) + kept : kept;
    return sign | static_cast<std::uint32_t>(magnitude < 0x7F800000 ? magnitude : 0x7F800000);
}

// How far x lies from the nearest point where its float rounding changes
// (halfway between two floats), in units of x's last place: a chain that
// strays by less than this from x gives the same float.
constexpr std::uint64_t distanceFromFloatMidpoint(Extended x)
{
    const int dropped = floatDroppedBits(x);
    if (x.mantissa == 0 || dropped > 65) {
        return std::numeric_limits<std::uint64_t>::max();
    }
    if (dropped == 65) {  // below half the smallest subnormal, 2^64 units
        return std::numeric_limits<std::uint64_t>::max() - x.mantissa + 1;
    }
    const std::uint64_t half = std::uint64_t{1} << (dropped - 1);
    const std::uint64_t below = lowBits(x.mantissa, dropped);
    return below > half ? below - half : half - below;
}

constexpr Extended factorValue(Factor factor, Extended radius)
{
    switch (factor) {
    case Factor::radius:
        return radius;
    case Factor::four:
        return fourValue;
    case Factor::pi:
        return piValue;
    case Factor::third:
        break;
    }
    return thirdValue;
}

// The value before its rounding to float.
template <std::size_t steps>
constexpr Extended chainValue(const std::array<Factor, steps>& chain, std::uint32_t radius)
{
    const Extended r = fromFloat(radius);
    Extended t = r;
    for (const Factor factor : chain) {
        t = multiply(t, factorValue(factor, r));
    }
    return t;
}

constexpr bool isNan(std::uint32_t bits)
{
    return (bits & 0x7FFFFFFF) > 0x7F800000;
}

constexpr bool isInfinite(std::uint32_t bits)
{
    return (bits & 0x7FFFFFFF) == 0x7F800000;
}

// A NaN comes through with its sign and payload, made quiet; an infinity
// stays one, of the sign the products give.
template <std::size_t steps>
constexpr std::uint32_t measure(const std::array<Factor, steps>& chain, std::uint32_t radius)
{
    if (isNan(radius)) {
        return radius | 0x400000;
    }
    if (isInfinite(radius)) {
        const auto power = 1 + std::count(chain.begin(), chain.end(), Factor::radius);
        const bool negative = (radius >> 31) != 0 && power % 2 == 1;
        return negative ? 0xFF800000 : 0x7F800000;
    }
    return toFloat(chainValue(chain, radius));
}

constexpr std::uint32_t volume(std::uint32_t radius)
{
    return measure(volumeChain, radius);
}

constexpr std::uint32_t surfaceArea(std::uint32_t radius)
{
    return measure(surfaceAreaChain, radius);
}

}  // namespace x87
