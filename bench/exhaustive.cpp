// Every positive float radius (the 2^31 bit patterns with the sign bit clear)
// through the program's measures and through the integer model of the x86
// chain: how many give the model's float, what the NaN radii give, and how
// near the chain's value comes to a point where its float rounding changes;
// and the same for the chains computed in double.
// Usage: exhaustive [threads]; the status is 0 when every radius agrees.

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <thread>
#include <vector>

#include "core/sphere.h"

#include "x87_model.h"

namespace {

constexpr std::uint64_t radiusCount = std::uint64_t{1} << 31;
constexpr std::uint64_t batch = std::uint64_t{1} << 20;

// What one measure did over the radii a thread took.
struct Tally {
    std::uint64_t numbers = 0;  // radii that are not NaN
    std::uint64_t numbersAsModel = 0;
    std::uint64_t nans = 0;
    std::uint64_t nansGivingNan = 0;
    std::uint64_t nansAsModel = 0;  // the x86's NaN, the radius's own made quiet
    std::uint64_t nearestMidpoint = std::numeric_limits<std::uint64_t>::max();
    std::uint32_t nearestRadius = 0;
    std::uint32_t firstStray = std::numeric_limits<std::uint32_t>::max();  // none

    void add(const Tally& other)
    {
        numbers += other.numbers;
        numbersAsModel += other.numbersAsModel;
        nans += other.nans;
        nansGivingNan += other.nansGivingNan;
        nansAsModel += other.nansAsModel;
        // Of equal ones, the smallest radius: the same in every run.
        if (other.nearestMidpoint < nearestMidpoint ||
            (other.nearestMidpoint == nearestMidpoint && other.nearestRadius < nearestRadius)) {
            nearestMidpoint = other.nearestMidpoint;
            nearestRadius = other.nearestRadius;
        }
        firstStray = std::min(firstStray, other.firstStray);
    }
};

template <std::size_t steps>
void check(Tally& tally, const std::array<x87::Factor, steps>& chain, std::uint32_t radius, float got)
{
    const auto gotBits = std::bit_cast<std::uint32_t>(got);
    if (x87::isNan(radius)) {
        ++tally.nans;
        tally.nansGivingNan += std::isnan(got) ? 1U : 0U;
        tally.nansAsModel += gotBits == x87::measure(chain, radius) ? 1U : 0U;
        return;
    }
    ++tally.numbers;
    std::uint32_t expected = x87::measure(chain, radius);
    if (!x87::isInfinite(radius)) {
        const x87::Extended value = x87::chainValue(chain, radius);
        expected = x87::toFloat(value);
        const std::uint64_t distance = x87::distanceFromFloatMidpoint(value);
        if (distance < tally.nearestMidpoint) {
            tally.nearestMidpoint = distance;
            tally.nearestRadius = radius;
        }
    }
    if (gotBits == expected) {
        ++tally.numbersAsModel;
    } else {
        tally.firstStray = std::min(tally.firstStray, radius);
    }
}

// The chains in double, as where long double is double (armhf): the
// margin above says they round to the same floats; this shows it.
float volumeInDouble(float radius)
{
    const double r = radius;
    return static_cast<float>(r * r * r * 4.0 * 3.141592653589793 * (1.0 / 3.0));
}

float surfaceAreaInDouble(float radius)
{
    const double r = radius;
    return static_cast<float>(r * r * 4.0 * 3.141592653589793);
}

struct Tallies {
    Tally volume;
    Tally surfaceArea;
    Tally volumeInDouble;
    Tally surfaceAreaInDouble;
};

// Takes batches of radii until none is left.
Tallies work(std::atomic<std::uint64_t>& next)
{
    Tallies tallies;
    for (;;) {
        const std::uint64_t first = next.fetch_add(batch);
        if (first >= radiusCount) {
            return tallies;
        }
        for (std::uint64_t bits = first; bits < first + batch; ++bits) {
            const auto radius = static_cast<std::uint32_t>(bits);
            const Sphere sphere{0.0F, 0.0F, 0.0F, std::bit_cast<float>(radius)};
            check(tallies.volume, x87::volumeChain, radius, sphere.volume());
            check(tallies.surfaceArea, x87::surfaceAreaChain, radius, sphere.surfaceArea());
            check(tallies.volumeInDouble, x87::volumeChain, radius, volumeInDouble(sphere.radius));
            check(tallies.surfaceAreaInDouble, x87::surfaceAreaChain, radius, surfaceAreaInDouble(sphere.radius));
        }
    }
}

bool report(const char* name, const Tally& tally, bool withMargin = true)
{
    std::printf("%s:\n", name);
    std::printf("  radii not NaN  %llu of %llu give the model's float\n",
                static_cast<unsigned long long>(tally.numbersAsModel), static_cast<unsigned long long>(tally.numbers));
    if (tally.numbersAsModel != tally.numbers) {
        std::printf("  first that does not: 0x%08x\n", tally.firstStray);
    }
    std::printf("  NaN radii      %llu of %llu give a NaN, %llu the x86's own\n",
                static_cast<unsigned long long>(tally.nansGivingNan), static_cast<unsigned long long>(tally.nans),
                static_cast<unsigned long long>(tally.nansAsModel));
    if (withMargin) {
        std::printf(
            "  nearest to a float rounding midpoint: %llu units of the last place, 2^%.2f (radius 0x%08x, %g)\n",
            static_cast<unsigned long long>(tally.nearestMidpoint),
            std::log2(static_cast<double>(tally.nearestMidpoint)), tally.nearestRadius,
            static_cast<double>(std::bit_cast<float>(tally.nearestRadius)));
    }
    return tally.numbersAsModel == tally.numbers && tally.nansGivingNan == tally.nans;
}

}  // namespace

int main(int argc, char** argv)
{
    unsigned threadCount = std::max(1U, std::thread::hardware_concurrency());
    if (argc > 1) {
        threadCount = static_cast<unsigned>(std::max(1L, std::strtol(argv[1], nullptr, 10)));
    }
    const auto start = std::chrono::steady_clock::now();
    std::atomic<std::uint64_t> next{0};
    std::vector<Tallies> results(threadCount);
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < threadCount; ++i) {
        threads.emplace_back([&next, &result = results.at(i)] { result = work(next); });
    }
    Tallies total;
    for (unsigned i = 0; i < threadCount; ++i) {
        threads.at(i).join();
        total.volume.add(results.at(i).volume);
        total.surfaceArea.add(results.at(i).surfaceArea);
        total.volumeInDouble.add(results.at(i).volumeInDouble);
        total.surfaceAreaInDouble.add(results.at(i).surfaceAreaInDouble);
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    std::printf("every positive radius, %llu bit patterns: %u threads, %.1f s\n",
                static_cast<unsigned long long>(radiusCount), threadCount, elapsed.count());
    const bool volumeAgrees = report("volume", total.volume);
    const bool surfaceAreaAgrees = report("surface area", total.surfaceArea);
    // Shown, not required: the program's own measures are the check.
    report("volume, the chain in double", total.volumeInDouble, false);
    report("surface area, the chain in double", total.surfaceAreaInDouble, false);
    return volumeAgrees && surfaceAreaAgrees ? EXIT_SUCCESS : EXIT_FAILURE;
}
