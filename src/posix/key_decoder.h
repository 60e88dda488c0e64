#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "posix/text_decoding.h"

// Turns the bytes a terminal sends for one key press into the key's result:
// the character's code in code page 866 as a signed 8-bit value, or 0 for a
// function, cursor or editing key. Bytes are fed one at a time; each byte fed
// is part of the key it completes, so nothing of a sequence is left over.
// Where more bytes may follow that belong to the same key, the result is
// std::nullopt. A character's bytes are decoded as `decoding` says (UTF-8
// unless set).

// The byte that starts every sequence a terminal sends for a key, and is the
// Escape key alone.
inline constexpr unsigned char escapeByte = 0x1B;

struct KeyDecoder {
    enum class Stage : unsigned char { start, escape, doubleEscape, csi, linuxFunction, ss3, text };

    TextDecoding decoding{};
    Stage stage = Stage::start;
    std::size_t sequenceLength = 0;       // bytes since the introducer
    std::array<unsigned char, 8> text{};  // a character's bytes so far
    std::size_t textLength = 0;
};

// Feeds one byte; the key's result once it is complete.
std::optional<int> feedByte(KeyDecoder& decoder, unsigned char byte);
// No further byte came in time: the result of what has arrived, std::nullopt
// if nothing has.
std::optional<int> endKey(const KeyDecoder& decoder);
