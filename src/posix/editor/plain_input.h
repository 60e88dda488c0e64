#pragma once

#include <string>

// Standard input at a terminal as the terminal's own line input hands it
// over, where the editor does not read it.

// One read of standard input: a line, or in a non-canonical mode what has
// come, waited for where such a mode hands over nothing yet. A NUL typed is
// dropped, as the editor drops it. False at the end of input.
bool readPlainly(std::string& text);

// Puts under std::cin a stream buffer that reads plainly, if standard input
// is a terminal; else does nothing.
void preparePlainInput();
