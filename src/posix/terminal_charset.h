#pragma once

#include "posix/output_encoding.h"
#include "posix/text_decoding.h"

// The character set of the user's terminal, taken from the LC_CTYPE codeset
// of the environment's locale without touching the program's own locale.
// Where it is the C locale's ASCII or cannot be found, UTF-8 is assumed.
// Each is made once, when first asked for, and kept for the whole run.

// How the terminal shows the bytes of code page 866.
const OutputEncoding& terminalOutputEncoding();

// How the bytes of a typed character become code page 866.
const TextDecoding& terminalInputDecoding();

// For a library that decodes by the program's own LC_CTYPE (the line
// editor): sets that category, and only that one, to a locale of the
// terminal's character set as decided here (the environment's, or C.UTF-8
// where UTF-8 is assumed). False, with LC_CTYPE left as "C", if no such
// locale can be had.
bool selectTerminalCharsetForCtype();
