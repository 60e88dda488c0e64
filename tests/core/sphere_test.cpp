#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <sstream>
#include <string>
#include <type_traits>

#include <gtest/gtest.h>

#include "core/sphere.h"

#include "x87_model.h"

namespace {

std::uint32_t bitsOf(float value)
{
    return std::bit_cast<std::uint32_t>(value);
}

std::string written(float value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

struct Measures {
    float radius;
    float volume;
    float surfaceArea;
    const char* volumeWritten;
    const char* surfaceAreaWritten;
};

// The float results to the last bit, and how the dialogue writes them.
const auto measures = std::to_array<Measures>({
    {1.0F, 4.188790321350098F, 12.566370964050293F, "4.18879", "12.5664"},
    {2.0F, 33.51032257080078F, 50.26548385620117F, "33.5103", "50.2655"},
    {0.5F, 0.5235987901687622F, 3.1415927410125732F, "0.523599", "3.14159"},
    {2.5F, 65.44984436035156F, 78.5398178100586F, "65.4498", "78.5398"},
    // Both chains meet in the same float.
    {3.0F, 113.09733581542969F, 113.09733581542969F, "113.097", "113.097"},
    {10.0F, 4188.7900390625F, 1256.6370849609375F, "4188.79", "1256.64"},
    {100.0F, 4188790.25F, 125663.703125F, "4.18879e+06", "125664"},
    {0.001F, 4.188790647674523e-09F, 1.2566371879074723e-05F, "4.18879e-09", "1.25664e-05"},
    {0.0F, 0.0F, 0.0F, "0", "0"},
    // r * r * r keeps the sign; the area does not.
    {-1.0F, -4.188790321350098F, 12.566370964050293F, "-4.18879", "12.5664"},
});

TEST(SphereMeasures, MatchTheLongDoubleChainToTheBit)
{
    for (const auto& m : measures) {
        SCOPED_TRACE(m.radius);
        const Sphere sphere{0.0F, 0.0F, 0.0F, m.radius};
        EXPECT_EQ(bitsOf(sphere.volume()), bitsOf(m.volume));
        EXPECT_EQ(bitsOf(sphere.surfaceArea()), bitsOf(m.surfaceArea));
        EXPECT_EQ(written(sphere.volume()), m.volumeWritten);
        EXPECT_EQ(written(sphere.surfaceArea()), m.surfaceAreaWritten);
        EXPECT_EQ(x87::volume(bitsOf(m.radius)), bitsOf(m.volume));
        EXPECT_EQ(x87::surfaceArea(bitsOf(m.radius)), bitsOf(m.surfaceArea));
    }
}

// Quiet or signalling, of either sign, with any payload: a NaN radius gives
// a NaN, the x86 the radius's own made quiet.
TEST(SphereMeasures, OfANanRadiusAreNans)
{
    for (const std::uint32_t radius : {0x7FC00000U, 0x7F800001U, 0x7FA5A5A5U, 0xFFC00000U, 0xFFFFFFFFU}) {
        SCOPED_TRACE(radius);
        const Sphere sphere{0.0F, 0.0F, 0.0F, std::bit_cast<float>(radius)};
        EXPECT_TRUE(std::isnan(sphere.volume()));
        EXPECT_TRUE(std::isnan(sphere.surfaceArea()));
#if defined(__x86_64__) || defined(__i386__)
        EXPECT_EQ(bitsOf(sphere.volume()), radius | 0x400000);
        EXPECT_EQ(bitsOf(sphere.surfaceArea()), radius | 0x400000);
#endif
    }
}

TEST(SphereMeasures, AreFloatsNotDoubles)
{
    static_assert(std::is_same_v<decltype(Sphere{}.volume()), float>);
    static_assert(std::is_same_v<decltype(Sphere{}.surfaceArea()), float>);
    // The float nearest to the result, not the double 4.1887902047863905.
    const Sphere unit{0.0F, 0.0F, 0.0F, 1.0F};
    const double volume = unit.volume();
    EXPECT_EQ(volume, 4.188790321350098);
}

#if defined(__x86_64__) || defined(__i386__)
// The chain relies on the x87 format at full precision; a runtime that set
// the precision control to 53 bits (as some Windows start-up code does)
// would round 1 + 2^-63 back to 1.
TEST(SphereMeasures, LongDoubleCarriesSixtyFourBitsAtRunTime)
{
    static_assert(std::numeric_limits<long double>::digits == 64);
    volatile long double one = 1.0L;
    volatile long double smallest = 0x1p-63L;
    EXPECT_NE(one + smallest, one);
}
#endif

TEST(SphereMeasures, IgnoreTheCentre)
{
    const Sphere atOrigin{0.0F, 0.0F, 0.0F, 2.5F};
    const Sphere elsewhere{-7.0F, 1e30F, 3.25F, 2.5F};
    EXPECT_EQ(bitsOf(atOrigin.volume()), bitsOf(elsewhere.volume()));
    EXPECT_EQ(bitsOf(atOrigin.surfaceArea()), bitsOf(elsewhere.surfaceArea()));
}

TEST(SphereRecord, IsFourFloatsInOrder)
{
    static_assert(std::is_standard_layout_v<Sphere> && std::is_trivially_copyable_v<Sphere>);
    static_assert(sizeof(Sphere) == 4 * sizeof(float));
    static_assert(offsetof(Sphere, x) == 0 && offsetof(Sphere, y) == sizeof(float) &&
                  offsetof(Sphere, z) == 2 * sizeof(float) && offsetof(Sphere, radius) == 3 * sizeof(float));
    const Sphere sphere{1.0F, 2.0F, 3.0F, 4.0F};
    EXPECT_EQ(sphere.x, 1.0F);
    EXPECT_EQ(sphere.y, 2.0F);
    EXPECT_EQ(sphere.z, 3.0F);
    EXPECT_EQ(sphere.radius, 4.0F);
}

}  // namespace
