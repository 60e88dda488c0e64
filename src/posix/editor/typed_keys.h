#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "posix/key_decoder.h"

// What the line editor is given of the bytes typed. The keys that mean
// nothing in an answer (Insert, Page Up and Down, the function keys, the
// cursor and editing keys with Shift, Alt or Ctrl, any other sequence) are
// dropped whole, where the key decoder's grammar says they end: unbound,
// libedit would put the tail of their sequence into the line, and binding
// some 200 of them to nothing, one by one, cost more than loading libedit
// and starting it. The keys kept come in the form libedit binds by itself,
// and an Escape before a digit, a minus sign or a control key (Enter, Tab,
// Backspace, Ctrl with a letter) goes: libedit would make it a repeat count
// or the prefix of another binding, and the key would be lost.

// A key kept: the sequence a terminal sends, and what libedit is given for it.
struct KeptKey {
    std::array<char, 8> sent;
    std::array<char, 8> given;
};

struct TypedKeys {
    KeyDecoder decoder{};
    std::array<KeptKey, 8> terminalKeys{};  // the terminal type's own, learnt
    std::size_t terminalKeyCount = 0;
    bool inSequence = false;
    std::array<char, 8> sequence{};  // its first bytes, the introducer included
    std::size_t sequenceLength = 0;  // all its bytes, stored or not
    std::array<char, 8> ready{};     // for the editor, in order
    std::size_t readyFirst = 0;
    std::size_t readyCount = 0;
};

// One byte as it was typed; only once takeForEditor() has nothing left.
void feedTyped(TypedKeys& input, unsigned char byte);

// The next byte for the editor; false if the bytes typed so far give none.
bool takeForEditor(TypedKeys& input, char& byte);

// The editing keys a terminal type names (termcap's names, as libedit tells
// them), and what libedit is given for each.
struct TerminalKey {
    std::array<char, 3> capability;
    std::array<char, 8> given;
};
inline constexpr std::array<TerminalKey, 7> terminalKeyCapabilities = {{
    {{"kD"}, {"\033[3~"}},  // Delete
    {{"kh"}, {"\033[H"}},   // Home
    {{"@7"}, {"\033[F"}},   // End
    {{"ku"}, {"\033[A"}},
    {{"kd"}, {"\033[B"}},
    {{"kr"}, {"\033[C"}},
    {{"kl"}, {"\033[D"}},
}};

// Keeps `sent`, the terminal type's sequence for a key, as `given`; a
// sequence that is no whole key to the decoder, or too long, is left out.
void learnTerminalKey(TypedKeys& input, std::string_view sent, std::string_view given);

// The keys the program binds itself: sequence, then libedit's function.
// Character arrays rather than pointers: no relocation at start-up.
struct EditorBinding {
    std::array<char, 8> keys;
    std::array<char, 24> function;
};
inline constexpr std::array<EditorBinding, 7> editorBindings = {{
    // A tab separates numbers as a space does; libedit would complete instead.
    {{"^I"}, {"ed-insert"}},
    {{"\033[3~"}, {"ed-delete-next-char"}},
    {{"^W"}, {"ed-delete-prev-word"}},
    {{"^H"}, {"em-delete-prev-char"}},
    {{"^?"}, {"em-delete-prev-char"}},
    {{"^D"}, {"sphere-end-or-delete"}},
    // Ctrl+Space (NUL) sets the mark, as in emacs: libedit's own binding of
    // it at a terminal takes the next key literally, and Ctrl+U after it
    // would go into the answer as "^U".
    {{"^@"}, {"em-set-mark"}},
}};
