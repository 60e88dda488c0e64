#pragma once

#include <cstddef>

// Line editing of the answers at a POSIX terminal: when standard input and
// standard output are both terminals, std::cin reads each line through
// libedit, loaded only when the first line is read. Without libedit, at build
// time or at run time, the lines are read as they are typed.

#if SPHERE_LINE_EDITOR

// Puts the editor under std::cin if both ends are terminals; else does nothing.
void prepareLineEditing();

// Whether the editor is in use, so that it must be told what is written.
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): the output routines test it on every write
extern bool lineEditing;

void noteEditedLine(const char* text, std::size_t count);

// Told every code page 866 byte written to standard output, so that the
// editor knows what stands on the line before the cursor. A piped run pays
// one test here.
inline void noteOutput(const char* text, std::size_t count)
{
    if (lineEditing) {
        noteEditedLine(text, count);
    }
}

#else

inline void prepareLineEditing()
{
}
inline void noteOutput(const char*, std::size_t)
{
}

#endif
