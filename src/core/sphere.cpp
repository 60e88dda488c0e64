#include "core/sphere.h"

#include <limits>

namespace {

// The products run left to right in long double (the 64-bit-mantissa format on
// x86) and are rounded to float once, at the end.
constexpr long double four = 4.0L;
// The double nearest to pi, widened: a long double pi would change the last bits.
constexpr long double pi = static_cast<long double>(3.141592653589793);
// The volume is multiplied by this rounded 1/3, never divided by 3: 1/3
// rounded once to a 64-bit mantissa, written out because not every long
// double folds 1.0L / 3.0L at compile time (IBM's double-double does not).
// Every wider long double holds it exactly; where long double is a double it
// rounds to the double nearest 1/3.
constexpr long double third = 0xAAAAAAAAAAAAAAABp-65L;
static_assert(std::numeric_limits<long double>::digits != 64 || third == 1.0L / 3.0L);

}  // namespace

float Sphere::volume() const
{
    const long double r = radius;
    long double t = r * r;
    t = t * r;
    t = t * four;
    t = t * pi;
    t = t * third;
    return static_cast<float>(t);
}

float Sphere::surfaceArea() const
{
    const long double r = radius;
    long double t = r * r;
    t = t * four;
    t = t * pi;
    return static_cast<float>(t);
}
