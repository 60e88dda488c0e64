#include "posix/editor/typed_keys.h"

#include <string_view>

namespace {

// Every CSI or SS3 sequence (the tilde keys, the cursor keys with or without
// a modifier, the function keys) does nothing unless it is kept here.
// The keys kept, as terminals send them, and what libedit is given for each:
// a sequence it binds by itself (the cursor keys, Home as ESC [ H, End as
// ESC [ F, Alt+B and Alt+F for a word back and forward), or Delete, which
// the program binds. st sends ESC [ P for Delete outside keypad mode, which
// its terminfo entry does not say.
constexpr std::array<KeptKey, 24> keptKeys = {{
    {{"\033[A"}, {"\033[A"}},   {{"\033[B"}, {"\033[B"}},   {{"\033[C"}, {"\033[C"}},  {{"\033[D"}, {"\033[D"}},
    {{"\033OA"}, {"\033OA"}},   {{"\033OB"}, {"\033OB"}},   {{"\033OC"}, {"\033OC"}},  {{"\033OD"}, {"\033OD"}},
    {{"\033[H"}, {"\033[H"}},   {{"\033OH"}, {"\033[H"}},   {{"\033[1~"}, {"\033[H"}}, {{"\033[7~"}, {"\033[H"}},
    {{"\033[F"}, {"\033[F"}},   {{"\033OF"}, {"\033[F"}},   {{"\033[4~"}, {"\033[F"}}, {{"\033[8~"}, {"\033[F"}},
    {{"\033[3~"}, {"\033[3~"}}, {{"\033[1;5D"}, {"\033b"}}, {{"\033[5D"}, {"\033b"}},  {{"\033Od"}, {"\033b"}},
    {{"\033[1;5C"}, {"\033f"}}, {{"\033[5C"}, {"\033f"}},   {{"\033Oc"}, {"\033f"}},   {{"\033[P"}, {"\033[3~"}},
}};

void handOn(TypedKeys& input, std::string_view bytes)
{
    for (const char c : bytes) {
        const std::size_t end = input.readyFirst + input.readyCount;
        if (end < input.ready.size()) {
            input.ready[end] = c;
            ++input.readyCount;
        }
    }
}

void handOn(TypedKeys& input, unsigned char byte)
{
    const char c = static_cast<char>(byte);
    handOn(input, std::string_view(&c, 1));
}

// A whole sequence has come: a key kept goes on as libedit knows it; any
// other is dropped.
void endSequence(TypedKeys& input)
{
    input.inSequence = false;
    if (input.sequenceLength > input.sequence.size()) {
        return;  // longer than any key kept
    }
    const std::string_view sent(input.sequence.data(), input.sequenceLength);
    for (const auto& key : keptKeys) {
        if (std::string_view(key.sent.data()) == sent) {
            handOn(input, std::string_view(key.given.data()));
            return;
        }
    }
    for (std::size_t i = 0; i < input.terminalKeyCount; ++i) {
        const KeptKey& key = input.terminalKeys[i];
        if (std::string_view(key.sent.data()) == sent) {
            handOn(input, std::string_view(key.given.data()));
            return;
        }
    }
}

// Whether the decoder takes `sent` as one key that ends at its last byte.
bool isWholeKey(std::string_view sent)
{
    KeyDecoder decoder{};
    for (std::size_t i = 0; i < sent.size(); ++i) {
        if (feedByte(decoder, static_cast<unsigned char>(sent[i]))) {
            return i + 1 == sent.size();
        }
    }
    return false;
}

void store(TypedKeys& input, unsigned char byte)
{
    if (input.sequenceLength < input.sequence.size()) {
        input.sequence[input.sequenceLength] = static_cast<char>(byte);
    }
    ++input.sequenceLength;
}

// What an Escape typed before it would make libedit do something else than
// the key itself: a repeat count before a digit or a minus sign; a prefix
// before a control key (Enter would wait for another key, Backspace would
// delete a word, Tab would complete).
bool escapeDroppedBefore(unsigned char byte)
{
    return (byte >= '0' && byte <= '9') || byte == '-' || byte < 0x20 || byte == 0x7f;
}

}  // namespace

void feedTyped(TypedKeys& input, unsigned char byte)
{
    if (!input.inSequence) {
        if (byte != escapeByte) {
            handOn(input, byte);
            return;
        }
        input.inSequence = true;
        input.decoder = KeyDecoder{};
        input.sequenceLength = 0;
    } else {
        // After one Escape, or the one Alt puts before a sequence, only an
        // introducer makes a sequence; anything else goes on as typed.
        using Stage = KeyDecoder::Stage;
        const bool introducer = byte == '[' || byte == 'O';
        if (input.decoder.stage == Stage::escape && !introducer && byte != escapeByte) {
            input.inSequence = false;
            if (!escapeDroppedBefore(byte)) {
                handOn(input, escapeByte);
            }
            handOn(input, byte);
            return;
        }
        if (input.decoder.stage == Stage::doubleEscape && !introducer) {
            input.inSequence = false;
            if (!escapeDroppedBefore(byte)) {
                handOn(input, escapeByte);
                handOn(input, escapeByte);
            }
            handOn(input, byte);
            return;
        }
    }
    store(input, byte);
    if (feedByte(input.decoder, byte)) {
        endSequence(input);
    }
}

void learnTerminalKey(TypedKeys& input, std::string_view sent, std::string_view given)
{
    KeptKey key{};
    if (input.terminalKeyCount == input.terminalKeys.size() || sent.size() >= key.sent.size() ||
        given.size() >= key.given.size() || sent.size() < 2 || static_cast<unsigned char>(sent[0]) != escapeByte ||
        (sent[1] != '[' && sent[1] != 'O') || !isWholeKey(sent)) {
        return;
    }
    sent.copy(key.sent.data(), sent.size());
    given.copy(key.given.data(), given.size());
    input.terminalKeys[input.terminalKeyCount] = key;
    ++input.terminalKeyCount;
}

bool takeForEditor(TypedKeys& input, char& byte)
{
    if (input.readyCount == 0) {
        return false;
    }
    byte = input.ready[input.readyFirst];
    ++input.readyFirst;
    if (--input.readyCount == 0) {
        input.readyFirst = 0;
    }
    return true;
}
