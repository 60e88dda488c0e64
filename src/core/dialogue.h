#pragma once

#include <iosfwd>

// Asks for the centre and radius of two spheres on `in` and reports their
// measures on `out`, in code page 866. `out` is flushed after every write and
// before every read. A field whose read fails, or never happens, is 0.
void runDialogue(std::istream& in, std::ostream& out);
