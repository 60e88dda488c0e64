#pragma once

// What the user states about one sphere. The centre is kept and shown back;
// only the radius enters the measures.
struct Sphere {
    float x;
    float y;
    float z;
    float radius;

    [[nodiscard]] float volume() const;
    [[nodiscard]] float surfaceArea() const;
};
