#include "posix/key_decoder.h"

#include <variant>

#include "core/cp866.h"
#include "core/utf8.h"

namespace {

using cp866::unmappable;

// The code of the character that `count` bytes (at least one) begin,
// `unmappable`, or std::nullopt while a longer run could still be one.
std::optional<int> decodeText(const TextDecoding& decoding, const unsigned char* bytes, std::size_t count)
{
    if (const auto* table = std::get_if<ByteTableDecoding>(&decoding)) {
        return (*table->codes)[bytes[0]];
    }
    if (const auto* converted = std::get_if<ConverterDecoding>(&decoding)) {
        return converted->decode(converted->converter, bytes, count);
    }
    const Utf8Character character = decodeUtf8(bytes, count);
    switch (character.status) {
    case Utf8Character::Status::complete:
        return cp866::keyCodeOf(character.code);
    case Utf8Character::Status::incomplete:
        return std::nullopt;
    case Utf8Character::Status::invalid:
        break;
    }
    return unmappable;
}

bool isParameterOrIntermediate(unsigned char byte)
{
    return byte >= 0x20 && byte <= 0x3F;
}

std::optional<int> feedText(KeyDecoder& decoder, unsigned char byte)
{
    decoder.text[decoder.textLength++] = byte;
    const std::optional<int> result = decodeText(decoder.decoding, decoder.text.data(), decoder.textLength);
    if (!result && decoder.textLength == decoder.text.size()) {
        return unmappable;
    }
    decoder.stage = KeyDecoder::Stage::text;
    return result;
}

// After ESC, or after the ESC that Alt puts before a sequence.
std::optional<int> feedAfterEscape(KeyDecoder& decoder, unsigned char byte)
{
    if (byte == '[') {
        decoder.stage = KeyDecoder::Stage::csi;
        decoder.sequenceLength = 0;
        return std::nullopt;
    }
    if (byte == 'O') {
        decoder.stage = KeyDecoder::Stage::ss3;
        decoder.sequenceLength = 0;
        return std::nullopt;
    }
    if (decoder.stage == KeyDecoder::Stage::doubleEscape) {
        return escapeByte;
    }
    if (byte == escapeByte) {
        decoder.stage = KeyDecoder::Stage::doubleEscape;
        return std::nullopt;
    }
    // Alt with a character key: the character is the key.
    return feedText(decoder, byte);
}

std::optional<int> feedCsi(KeyDecoder& decoder, unsigned char byte)
{
    // The Linux console sends ESC [ [ A to ESC [ [ E for F1 to F5.
    if (decoder.sequenceLength == 0 && byte == '[') {
        decoder.stage = KeyDecoder::Stage::linuxFunction;
        return std::nullopt;
    }
    ++decoder.sequenceLength;
    // A final byte ends the sequence; anything else but a parameter or an
    // intermediate breaks it off, and the key is still one without a character.
    return isParameterOrIntermediate(byte) ? std::nullopt : std::optional<int>(0);
}

std::optional<int> feedSs3(KeyDecoder& decoder, unsigned char byte)
{
    ++decoder.sequenceLength;
    // Some terminals put a modifier digit between ESC O and the final byte.
    return byte >= 0x30 && byte <= 0x3F ? std::nullopt : std::optional<int>(0);
}

}  // namespace

std::optional<int> feedByte(KeyDecoder& decoder, unsigned char byte)
{
    switch (decoder.stage) {
    case KeyDecoder::Stage::start:
        if (byte == escapeByte) {
            decoder.stage = KeyDecoder::Stage::escape;
            return std::nullopt;
        }
        return feedText(decoder, byte);
    case KeyDecoder::Stage::escape:
    case KeyDecoder::Stage::doubleEscape:
        return feedAfterEscape(decoder, byte);
    case KeyDecoder::Stage::csi:
        return feedCsi(decoder, byte);
    case KeyDecoder::Stage::linuxFunction:
        return 0;
    case KeyDecoder::Stage::ss3:
        return feedSs3(decoder, byte);
    case KeyDecoder::Stage::text:
        return feedText(decoder, byte);
    }
    return std::nullopt;
}

std::optional<int> endKey(const KeyDecoder& decoder)
{
    switch (decoder.stage) {
    case KeyDecoder::Stage::start:
        return std::nullopt;
    case KeyDecoder::Stage::escape:
    case KeyDecoder::Stage::doubleEscape:
        return escapeByte;
    case KeyDecoder::Stage::csi:
        // Alt+[ alone, or a sequence cut short.
        return decoder.sequenceLength == 0 ? '[' : 0;
    case KeyDecoder::Stage::ss3:
        return decoder.sequenceLength == 0 ? 'O' : 0;
    case KeyDecoder::Stage::linuxFunction:
        return 0;
    case KeyDecoder::Stage::text:
        return unmappable;  // a character cut short
    }
    return std::nullopt;
}
