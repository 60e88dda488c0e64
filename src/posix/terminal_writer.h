#pragma once

#include <string>

// What the writer of the texts tells of them: the text written since the
// last line break, which the line editor draws again as its prompt.

// From now on, keeps the text written since the last line break; until
// then nothing is kept, and a piped run pays one test a write.
void keepTextSinceLineBreak();

// That text (code page 866), handed over and forgotten: the line read after
// it ends with a line break typed.
std::string takeTextSinceLineBreak();
