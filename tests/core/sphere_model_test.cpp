#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/sphere.h"

#include "x87_model.h"

namespace {

struct MeasureUnderTest {
    const char* name;
    std::uint32_t (*model)(std::uint32_t);
    float (Sphere::*measure)() const;
    double factor;  // the measure is factor * r^power
    int power;
};

const auto measures = std::to_array<MeasureUnderTest>({
    {"volume", x87::volume, &Sphere::volume, 4.0 * 3.141592653589793 / 3.0, 3},
    {"surfaceArea", x87::surfaceArea, &Sphere::surfaceArea, 4.0 * 3.141592653589793, 2},
});

// Where a positive result stops being zero, stops being subnormal, becomes
// infinite: each a float result's bit pattern, with the value it stands for.
struct Threshold {
    const char* name;
    std::uint32_t resultBits;
    double value;
};

const auto thresholds = std::to_array<Threshold>({
    {"non-zero", 0x00000001, 0x1p-150},
    {"normal", 0x00800000, 0x1p-126},
    {"infinite", 0x7F800000, 0x1p128},
});

// The first positive radius whose result reaches `resultBits`: the results
// grow with the radius, as do the bit patterns of positive floats.
std::uint32_t firstRadiusReaching(std::uint32_t (*model)(std::uint32_t), std::uint32_t resultBits)
{
    std::uint32_t low = 0;
    std::uint32_t high = 0x7F800000;
    while (low < high) {
        const std::uint32_t middle = low + (high - low) / 2;
        if (model(middle) >= resultBits) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return low;
}

struct RadiusRange {
    std::uint32_t first;
    std::uint32_t last;
};

// Every float in [1, 2) (a radius times a power of two goes through the same
// mantissas, so these are every normal result's), every subnormal, every
// power of two, zero, infinity and the floats around each measure's
// thresholds; the last four also negative.
std::vector<RadiusRange> checkedRadii()
{
    std::vector<RadiusRange> small{{0, 0}, {0x7F800000, 0x7F800000}};
    for (std::uint32_t bit = 0; bit < 23; ++bit) {
        small.push_back({1U << bit, 1U << bit});
    }
    for (std::uint32_t exponent = 1; exponent < 0xFF; ++exponent) {
        small.push_back({exponent << 23, exponent << 23});
    }
    const std::uint32_t around = 4096;
    for (const auto& m : measures) {
        for (const auto& t : thresholds) {
            const std::uint32_t first = firstRadiusReaching(m.model, t.resultBits);
            small.push_back({first - around, first + around});
        }
    }
    std::vector<RadiusRange> all{{0x3F800000, 0x3FFFFFFF}, {0x00000001, 0x007FFFFF}};
    for (const auto& range : small) {
        all.push_back(range);
        all.push_back({range.first | 0x80000000, range.last | 0x80000000});
    }
    return all;
}

// Radii whose check failed: how many, and the first few.
struct Strays {
    std::uint64_t count = 0;
    std::vector<std::string> first;

    void add(std::uint32_t radius, const std::string& what)
    {
        if (count++ < 8) {
            std::ostringstream out;
            out << "radius 0x" << std::hex << radius << " (" << std::bit_cast<float>(radius) << "): " << what;
            first.push_back(out.str());
        }
    }
};

std::ostream& operator<<(std::ostream& out, const Strays& strays)
{
    for (const auto& line : strays.first) {
        out << '\n' << line;
    }
    return out;
}

TEST(SphereModel, ThresholdsLieWhereTheExactMeasuresCrossThem)
{
    for (const auto& m : measures) {
        for (const auto& t : thresholds) {
            SCOPED_TRACE(std::string(m.name) + ", " + t.name);
            const std::uint32_t first = firstRadiusReaching(m.model, t.resultBits);
            EXPECT_LT(m.model(first - 1), t.resultBits);
            EXPECT_GE(m.model(first), t.resultBits);
            // Within a float's spacing of the radius the exact measure puts there.
            const double expected = std::pow(t.value / m.factor, 1.0 / m.power);
            EXPECT_NEAR(std::bit_cast<float>(first) / expected, 1.0, 1e-6);
        }
    }
}

TEST(SphereModel, FollowsThePublishedFarThresholds)
{
    // The volume passes the largest float once the radius exceeds about
    // 4.33e12, the surface area once it exceeds about 5.2e18.
    EXPECT_NEAR(std::bit_cast<float>(firstRadiusReaching(x87::volume, 0x7F800000)), 4.33e12, 0.01e12);
    EXPECT_NEAR(std::bit_cast<float>(firstRadiusReaching(x87::surfaceArea, 0x7F800000)), 5.2e18, 0.1e18);
}

TEST(SphereModel, MeasuresGiveTheModelsResults)
{
    const auto radii = checkedRadii();
    for (const auto& m : measures) {
        SCOPED_TRACE(m.name);
        Strays strays;
        for (const auto& range : radii) {
            for (std::uint32_t radius = range.first;; ++radius) {
                const Sphere sphere{0.0F, 0.0F, 0.0F, std::bit_cast<float>(radius)};
                const auto got = std::bit_cast<std::uint32_t>((sphere.*m.measure)());
                const std::uint32_t expected = m.model(radius);
                if (got != expected) {
                    std::ostringstream what;
                    what << std::hex << "0x" << got << " where the model gives 0x" << expected;
                    strays.add(radius, what.str());
                }
                if (radius == range.last) {
                    break;
                }
            }
        }
        EXPECT_EQ(strays.count, 0U) << strays;
    }
}

struct Product {
    std::uint64_t a;
    std::uint64_t b;
    std::uint64_t high;
    std::uint64_t low;
};

// Exact products, worked out apart.
const auto products = std::to_array<Product>({
    {0, 0, 0, 0},
    {1, 1, 0, 1},
    {0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFE, 0x0000000000000001},
    {0xAAAAAAAAAAAAAAAB, 3, 2, 1},
    {0x8000000000000000, 0x8000000000000000, 0x4000000000000000, 0},
    {0xC90FDAA22168C000, 0xC90FDAA22168C000, 0x9DE9E64DF22EEF5B, 0x33EF2C5C90000000},
    {0x00000000FFFFFFFF, 0xFFFFFFFF00000000, 0x00000000FFFFFFFE, 0x0000000100000000},
    {0x123456789ABCDEF0, 0x0FEDCBA987654321, 0x0121FA00AD77D742, 0x2236D88FE5618CF0},
});

TEST(SphereModel, MultipliesToTheExactWideProduct)
{
    for (const auto& p : products) {
        SCOPED_TRACE(p.a);
        SCOPED_TRACE(p.b);
        for (const x87::Wide got : {x87::multiplyWide(p.a, p.b), x87::multiplyByHalves(p.a, p.b)}) {
            EXPECT_EQ(got.high, p.high);
            EXPECT_EQ(got.low, p.low);
        }
    }
}

// The model against the processor itself, where long double is the x87's.
#if (defined(__x86_64__) || defined(__i386__)) && defined(__LDBL_MANT_DIG__) && __LDBL_MANT_DIG__ == 64

// The extended format's own fields: the 64-bit mantissa with its leading
// bit, then the sign and the exponent biased by 16383.
x87::Extended extendedOf(long double value)
{
    const auto bytes = std::bit_cast<std::array<unsigned char, sizeof value>>(value);
    std::uint64_t mantissa = 0;
    std::uint16_t signAndExponent = 0;
    std::memcpy(&mantissa, bytes.data(), sizeof mantissa);
    std::memcpy(&signAndExponent, bytes.data() + sizeof mantissa, sizeof signAndExponent);
    const int biased = signAndExponent & 0x7FFF;
    return {(signAndExponent >> 15) != 0, biased - 16383 - 63, mantissa};
}

bool sameValue(x87::Extended a, x87::Extended b)
{
    return a.negative == b.negative && a.mantissa == b.mantissa && (a.mantissa == 0 || a.exponent == b.exponent);
}

long double realFactor(x87::Factor factor, long double radius)
{
    // Divided at run time, by the processor.
    static const volatile long double one = 1.0L;
    switch (factor) {
    case x87::Factor::radius:
        return radius;
    case x87::Factor::four:
        return 4.0L;
    case x87::Factor::pi:
        return static_cast<long double>(3.141592653589793);
    case x87::Factor::third:
        break;
    }
    return one / 3.0L;
}

// The first step at which the model and the x87 part: 0 for the radius
// itself, i for the i-th product, the chain's length + 1 for the rounding to
// float; the largest std::size_t when none.
template <std::size_t steps>
std::size_t strayStep(const std::array<x87::Factor, steps>& chain, std::uint32_t radius)
{
    const x87::Extended r = x87::fromFloat(radius);
    const long double realRadius = std::bit_cast<float>(radius);
    x87::Extended model = r;
    long double real = realRadius;
    if (!sameValue(model, extendedOf(real))) {
        return 0;
    }
    for (std::size_t i = 0; i < steps; ++i) {
        model = x87::multiply(model, x87::factorValue(chain.at(i), r));
        real *= realFactor(chain.at(i), realRadius);
        if (!sameValue(model, extendedOf(real))) {
            return i + 1;
        }
    }
    if (x87::toFloat(model) != std::bit_cast<std::uint32_t>(static_cast<float>(real))) {
        return steps + 1;
    }
    return std::numeric_limits<std::size_t>::max();
}

template <std::size_t steps>
void expectEveryStepAsTheX87(const std::array<x87::Factor, steps>& chain)
{
    Strays strays;
    for (const auto& range : checkedRadii()) {
        if (range.first == 0x7F800000 || range.first == 0xFF800000) {
            continue;  // the model takes an infinity as a whole, below
        }
        for (std::uint32_t radius = range.first;; ++radius) {
            const std::size_t step = strayStep(chain, radius);
            if (step != std::numeric_limits<std::size_t>::max()) {
                strays.add(radius, "step " + std::to_string(step));
            }
            if (radius == range.last) {
                break;
            }
        }
    }
    EXPECT_EQ(strays.count, 0U) << strays;
}

TEST(SphereModel, ConstantsAreTheX87s)
{
    const long double radius = 1.0L;
    EXPECT_TRUE(sameValue(extendedOf(realFactor(x87::Factor::four, radius)), x87::fourValue));
    EXPECT_TRUE(sameValue(extendedOf(realFactor(x87::Factor::pi, radius)), x87::piValue));
    EXPECT_TRUE(sameValue(extendedOf(realFactor(x87::Factor::third, radius)), x87::thirdValue));
}

TEST(SphereModel, VolumeFollowsTheX87AtEveryStep)
{
    expectEveryStepAsTheX87(x87::volumeChain);
}

TEST(SphereModel, SurfaceAreaFollowsTheX87AtEveryStep)
{
    expectEveryStepAsTheX87(x87::surfaceAreaChain);
}

// Infinities and NaNs, which the model takes whole: quiet, signalling, with
// a payload, negative.
const auto specialRadii = std::to_array<std::uint32_t>(
    {0x7F800000, 0xFF800000, 0x7FC00000, 0x7F800001, 0x7FA5A5A5, 0x7FFFFFFF, 0xFFC00000, 0xFF812345});

TEST(SphereModel, InfinitiesAndNansAsTheX87)
{
    for (const std::uint32_t radius : specialRadii) {
        SCOPED_TRACE(radius);
        const long double r = std::bit_cast<float>(radius);
        EXPECT_EQ(x87::volume(radius), std::bit_cast<std::uint32_t>(static_cast<float>(
                                           r * r * r * 4.0L * static_cast<long double>(3.141592653589793) *
                                           realFactor(x87::Factor::third, r))));
        EXPECT_EQ(x87::surfaceArea(radius), std::bit_cast<std::uint32_t>(static_cast<float>(
                                                r * r * 4.0L * static_cast<long double>(3.141592653589793))));
    }
}

#else

TEST(SphereModel, FollowsTheX87)
{
    GTEST_SKIP() << "long double is not the x87 format here";
}

#endif

}  // namespace
