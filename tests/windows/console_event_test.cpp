/*
 * Feeds hand-made console events to keyFromEvent and compares what it returns with a table. A row
 * expects either a key code, which ends the wait, or no value. The character conversion is passed
 * in as a function, so the expected codes are those of code page 866 whatever page the machine
 * uses.
 */
#include <array>
#include <optional>

#include <gtest/gtest.h>

#include "core/cp866.h"
#include "windows/console_event.h"

namespace {

// Stands in for the console's input code page, here 866.
int codeIn866(char16_t character)
{
    // Codes from 128 up are expected as negative numbers, as a signed char holds them: я is 0xEF,
    // 239 - 256 = -17.
    return cp866::keyCodeOf(character);
}

using Type = ConsoleEvent::Type;

struct Case {
    const char* name = nullptr;
    // Filled in order: kind, whether the key went down, virtual-key code, UTF-16 character, with 0
    // where the key yields none.
    ConsoleEvent event{};
    // 0 is a real result, expected for arrows and F1, so it cannot stand for "no key".
    std::optional<int> result;  // std::nullopt: the wait reads on
};

// Without a character the virtual-key code decides: 0x70 to 0x7B (F1 to F12) give 0, but 0x7C
// gives nothing. Escape needs its character: 0x1B alone gives nothing.
const auto cases = std::to_array<Case>({
    {"Latin letter", {Type::key, true, 'A', u'a'}, 'a'},
    {"Enter", {Type::key, true, 0x0D, u'\r'}, 13},
    {"Escape", {Type::key, true, 0x1B, u'\x1b'}, 27},
    {"Space", {Type::key, true, 0x20, u' '}, 32},
    {"Backspace", {Type::key, true, 0x08, u'\b'}, 8},
    {"Ctrl+C with processing off", {Type::key, true, 'C', u'\x03'}, 3},
    {"Cyrillic я", {Type::key, true, 0xDE, u'я'}, -17},
    {"Cyrillic Ё", {Type::key, true, 0xC0, u'Ё'}, -16},
    {"Cyrillic А", {Type::key, true, 'F', u'А'}, -128},
    {"a character the page lacks", {Type::key, true, 'E', u'€'}, '?'},
    {"F1", {Type::key, true, 0x70, 0}, 0},
    {"F12", {Type::key, true, 0x7B, 0}, 0},
    {"arrow left", {Type::key, true, 0x25, 0}, 0},
    {"arrow up", {Type::key, true, 0x26, 0}, 0},
    {"arrow right", {Type::key, true, 0x27, 0}, 0},
    {"arrow down", {Type::key, true, 0x28, 0}, 0},
    {"Insert", {Type::key, true, 0x2D, 0}, 0},
    {"Delete", {Type::key, true, 0x2E, 0}, 0},
    {"Home", {Type::key, true, 0x24, 0}, 0},
    {"End", {Type::key, true, 0x23, 0}, 0},
    {"Page Up", {Type::key, true, 0x21, 0}, 0},
    {"Page Down", {Type::key, true, 0x22, 0}, 0},
    {"Shift alone", {Type::key, true, 0x10, 0}, std::nullopt},
    {"Ctrl alone", {Type::key, true, 0x11, 0}, std::nullopt},
    {"Alt alone", {Type::key, true, 0x12, 0}, std::nullopt},
    {"Caps Lock", {Type::key, true, 0x14, 0}, std::nullopt},
    {"F13, not among the function keys", {Type::key, true, 0x7C, 0}, std::nullopt},
    {"keypad 5 without Num Lock", {Type::key, true, 0x0C, 0}, std::nullopt},
    {"Escape without its character", {Type::key, true, 0x1B, 0}, std::nullopt},
    {"release of a letter", {Type::key, false, 'A', u'a'}, std::nullopt},
    {"release of F1", {Type::key, false, 0x70, 0}, std::nullopt},
    {"mouse", {Type::mouse, false, 0, 0}, std::nullopt},
    {"focus", {Type::focus, false, 0, 0}, std::nullopt},
    {"an event of a kind unknown here", {Type::other, false, 0, 0}, std::nullopt},
    {"window size", {Type::windowSize, false, 0, 0}, std::nullopt},
    {"menu", {Type::menu, false, 0, 0}, std::nullopt},
});

TEST(ConsoleEvent, TheKeyWaitsRules)
{
    for (const auto& c : cases) {
        // EXPECT_EQ lets the loop go on after a mismatch, so each failure must name its row.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(keyFromEvent(c.event, codeIn866), c.result);
    }
}

}  // namespace
