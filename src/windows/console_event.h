#pragma once

#include <cstdint>
#include <optional>

// One input event of the Windows console, as far as the key wait looks at it,
// in portable terms so that its rules are checked on every platform.
struct ConsoleEvent {
    enum class Type : std::uint8_t { key, mouse, windowSize, menu, focus, other };

    Type type;
    bool keyDown;
    std::uint16_t virtualKey;  // the Windows virtual-key code
    char16_t character;        // 0 for a key without a character
};

// What one event means for the key wait: std::nullopt to read on, 0 for a
// function, cursor or editing key, otherwise `codeOf(character)`, the
// character's code in the console's input code page.
std::optional<int> keyFromEvent(const ConsoleEvent& event, int (*codeOf)(char16_t));
