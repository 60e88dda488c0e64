// What the line editor is given of the bytes typed: the keys that do nothing
// dropped whole, wherever their sequence ends, the others as libedit binds
// them.

#include <array>
#include <cctype>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "posix/editor/typed_keys.h"

namespace {

std::string givenFor(const std::string& typed)
{
    TypedKeys input;
    std::string given;
    for (const char c : typed) {
        feedTyped(input, static_cast<unsigned char>(c));
        char byte = 0;
        while (takeForEditor(input, byte)) {
            given += byte;
        }
    }
    return given;
}

struct Case {
    const char* name;
    std::string typed;
    std::string given;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

const auto cases = std::to_array<Case>({
    {"plain text", "1 2\t3\r", "1 2\t3\r"},
    {"UTF-8 letters", "\xd1\x8f\xd0\x90", "\xd1\x8f\xd0\x90"},
    {"control keys", "\x01\x05\x0b\x15\x17\x04\x7f\x08", "\x01\x05\x0b\x15\x17\x04\x7f\x08"},
    {"cursor keys", "\x1b[A\x1b[B\x1b[C\x1b[D", "\x1b[A\x1b[B\x1b[C\x1b[D"},
    {"cursor keys in application mode", "\x1bOA\x1bOB\x1bOC\x1bOD", "\x1bOA\x1bOB\x1bOC\x1bOD"},
    {"Home as terminals send it", "\x1b[H\x1bOH\x1b[1~\x1b[7~", "\x1b[H\x1b[H\x1b[H\x1b[H"},
    {"End as terminals send it", "\x1b[F\x1bOF\x1b[4~\x1b[8~", "\x1b[F\x1b[F\x1b[F\x1b[F"},
    {"Delete", "\x1b[3~", "\x1b[3~"},
    {"Ctrl+Left as terminals send it", "\x1b[1;5D\x1b[5D\x1bOd",
     "\x1b"
     "b\x1b"
     "b\x1b"
     "b"},
    {"Ctrl+Right as terminals send it", "\x1b[1;5C\x1b[5C\x1bOc",
     "\x1b"
     "f\x1b"
     "f\x1b"
     "f"},
    {"Alt with a letter",
     "\x1b"
     "b\x1b"
     "f\x1b\xd1\x8f",
     "\x1b"
     "b\x1b"
     "f\x1b\xd1\x8f"},
    {"Escape before a digit or a minus sign",
     "\x1b"
     "1\x1b"
     "9\x1b-",
     "19-"},
    // The key alone, as if no Escape had been typed.
    {"Escape before Enter", "\x1b\r", "\r"},
    {"Escape before control keys", "\x1b\t\x1b\x7f\x1b\x08\x1b\x01\x1b\n", "\t\x7f\x08\x01\n"},
    {"Escape twice before Enter", "\x1b\x1b\r", "\r"},
    {"Escape twice before a letter", "\x1b\x1bx", "\x1b\x1bx"},
    {"Insert, Page Up and Down", "\x1b[2~\x1b[5~\x1b[6~", ""},
    {"function keys", "\x1bOP\x1bOS\x1b[11~\x1b[15~\x1b[24~\x1b[[A\x1b[[E", ""},
    {"modified cursor and editing keys", "\x1b[1;2A\x1b[1;3D\x1b[1;8H\x1b[3;5~\x1b[3;8~\x1b[1;2C\x1bOa\x1b[a", ""},
    {"Alt with a cursor key", "\x1b\x1b[D\x1b\x1bOA", ""},
    {"Shift+Tab, a paste mark, a key in kitty's protocol", "\x1b[Z\x1b[200~\x1b[97;5u", ""},
    {"a sequence longer than any key kept", "\x1b[1;2;3;4;5;6;7;8;9~", ""},
    {"a sequence broken off by a control byte", "\x1b[1\r", ""},
    {"st's Delete and Insert outside keypad mode", "\x1b[P\x1b[4h", "\x1b[3~"},
    {"text around a key dropped", "1\x1b[5~2", "12"},
    {"text around a key kept", "1\x1b[D2", "1\x1b[D2"},
});

class TypedKeysCase : public testing::TestWithParam<Case> {};

TEST_P(TypedKeysCase, GivesTheEditorWhatItBinds)
{
    EXPECT_EQ(givenFor(GetParam().typed), GetParam().given);
}

INSTANTIATE_TEST_SUITE_P(Keys, TypedKeysCase, testing::ValuesIn(cases), [](const auto& row) {
    std::string name;
    for (const char c : std::string(row.param.name)) {
        name += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
    }
    return name;
});

// A key's bytes may come in reads of their own: nothing is given before the
// sequence is whole.
TEST(TypedKeys, HoldsASequenceUntilItEnds)
{
    TypedKeys input;
    char byte = 0;
    for (const char c : std::string("\x1b[1;5")) {
        feedTyped(input, static_cast<unsigned char>(c));
        EXPECT_FALSE(takeForEditor(input, byte));
    }
    feedTyped(input, 'D');
    ASSERT_TRUE(takeForEditor(input, byte));
    EXPECT_EQ(byte, '\x1b');
    ASSERT_TRUE(takeForEditor(input, byte));
    EXPECT_EQ(byte, 'b');
    EXPECT_FALSE(takeForEditor(input, byte));
}

// Keys a terminal type sends in forms of its own are kept as it names them;
// a form the decoder does not end where it ends, or that is no sequence, is
// not.
TEST(TypedKeys, KeepsTheTerminalTypesOwnKeys)
{
    TypedKeys input;
    learnTerminalKey(input, "\x1b[Y", "\x1b[F");
    learnTerminalKey(input, "\x1b[146q", "\x1b[F");
    learnTerminalKey(input, "\x1b[9", "\x1b[3~");
    learnTerminalKey(input, "\x7f", "\x1b[3~");
    std::string given;
    EXPECT_EQ(input.terminalKeyCount, 2U);
    for (const char c : std::string("\x1b[Y1\x1b[146q2\x7f")) {
        feedTyped(input, static_cast<unsigned char>(c));
        char byte = 0;
        while (takeForEditor(input, byte)) {
            given += byte;
        }
    }
    EXPECT_EQ(given, "\x1b[F1\x1b[F2\x7f");
}

}  // namespace
