#pragma once

#include <string>

// The terminal writer puts the program's texts on standard output in the
// terminal's character set (prepareStandardOutput() in console.h). Beside
// that, it can keep the text written since the last line break, which the
// line editor draws again as its prompt.

// From now on, keeps the text written since the last line break; until
// then nothing is kept, and a piped run pays one test a write.
void keepTextSinceLineBreak();

// That text (code page 866), handed over and no longer kept: the answer the
// user then types ends with a line break, so the row starts afresh.
std::string takeTextSinceLineBreak();
