#pragma once

// The program's link to the terminal; one implementation per platform.

// Makes standard output show the program's code page 866 texts in the
// terminal's own character set. Numbers and white space pass unchanged.
void prepareStandardOutput();

// Makes standard input the answers as the user edits them: every read waits
// for its data, as a shell leaves it, even if the caller left it
// non-blocking; and where the console does not edit the line being typed
// itself, the lines are read through the program's line editor.
void prepareEditedInput();

// Waits at the terminal itself (not on standard input) for one key press,
// without echo and without Enter. Returns the key's character in code page 866
// as a signed 8-bit value, 0 for a function, cursor or editing key, and -1 when
// there is no terminal to read from or reading it fails. -1 is also the code
// of a real key: code page 866 has the no-break space at 0xFF, which as a
// signed 8-bit value is -1. The two cannot be told apart by the result.
int waitForKey();
