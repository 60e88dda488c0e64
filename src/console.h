#pragma once

// The program's link to the terminal; one implementation per platform.

// Makes standard output show the program's code page 866 texts in the
// terminal's own character set. Numbers and white space pass unchanged.
void prepareStandardOutput();

// Makes every read of standard input wait for its data, as a shell leaves
// it, even if the caller left it non-blocking; and, where the console does
// not edit the line being typed itself, makes it editable.
void prepareStandardInput();

// Waits at the terminal itself (not on standard input) for one key press,
// without echo and without Enter. Returns the key's character in code page 866
// as a signed 8-bit value, 0 for a function, cursor or editing key, and -1 when
// there is no terminal to read from or reading it fails.
int waitForKey();
