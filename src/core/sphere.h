#pragma once

// What the user states about one sphere. The centre is kept and shown back;
// only the radius enters the measures.
//
// The measures are the products of the radius in long double, left to right,
// rounded to float once; on every processor they give the x86's floats (its
// 64-bit-mantissa chain), and a radius beyond about 4.33e12 (the volume) or
// 5.2e18 (the area) in magnitude gives an infinity. A NaN radius gives a NaN
// for both, but which NaN is the processor's: x86 keeps the radius's sign and
// payload, made quiet, as ARM, POWER and s390x do; RISC-V gives its canonical
// NaN. The dialogue never reads a NaN, so only a caller of its own meets one.
struct Sphere {
    float x;
    float y;
    float z;
    float radius;

    [[nodiscard]] float volume() const;
    [[nodiscard]] float surfaceArea() const;
};
