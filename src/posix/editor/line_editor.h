#pragma once

// Line editing of the answers at a POSIX terminal: when standard input and
// standard output are both terminals, std::cin reads each line through
// libedit, loaded only when the first line is read. Without libedit, at build
// time or at run time, the lines are read as they are typed.

#if SPHERE_LINE_EDITOR

// Puts the editor under std::cin if both ends are terminals; else does
// nothing. Whether it did.
bool prepareLineEditing();

#else

inline bool prepareLineEditing()
{
    return false;
}

#endif
