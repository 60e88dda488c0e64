#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "key_decoder.h"

// The character set of the user's terminal, taken from the LC_CTYPE codeset
// of the environment's locale without touching the program's own locale.
// Where it is the C locale's ASCII or cannot be found, UTF-8 is assumed.
struct TerminalCharset {
    // For each byte 0x80 to 0xFF of code page 866: how the terminal shows it.
    struct Encoded {
        std::array<char, 8> bytes;
        std::size_t size;
    };
    std::array<Encoded, 128> output;
    // How the bytes of a typed character become code page 866.
    TextDecoding input;
};

// Looked up once; the same for the whole run.
const TerminalCharset& terminalCharset();

// The codeset named by the locale the environment selects for LC_CTYPE,
// or an empty string if that locale cannot be loaded.
std::string environmentCodeset();
