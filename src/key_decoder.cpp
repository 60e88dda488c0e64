#include "key_decoder.h"

#include "cp866.h"

namespace {

constexpr unsigned char escape = 0x1B;

// Length of the UTF-8 sequence a lead byte opens, 0 if it opens none.
std::size_t utf8Length(unsigned char lead)
{
    if (lead < 0x80) {
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    return 0;
}

// The range the second byte must lie in; it excludes overlong forms,
// surrogates and code points beyond U+10FFFF.
bool validSecond(unsigned char lead, unsigned char second)
{
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead == 0xE0) {
        low = 0xA0;
    } else if (lead == 0xED) {
        high = 0x9F;
    } else if (lead == 0xF0) {
        low = 0x90;
    } else if (lead == 0xF4) {
        high = 0x8F;
    }
    return second >= low && second <= high;
}

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0U) == 0x80U;
}

bool isParameterOrIntermediate(unsigned char byte)
{
    return byte >= 0x20 && byte <= 0x3F;
}

std::optional<int> feedText(KeyDecoder& decoder, unsigned char byte)
{
    decoder.text[decoder.textLength++] = byte;
    const std::optional<int> result =
        decoder.decoding.decode(decoder.text.data(), decoder.textLength, decoder.decoding.context);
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
        return escape;
    }
    if (byte == escape) {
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

int keyCodeOf(char32_t character)
{
    const int byte = cp866::fromUnicode(character);
    if (byte < 0) {
        return unmappable;
    }
    return byte >= 0x80 ? byte - 0x100 : byte;
}

std::optional<int> decodeUtf8(const unsigned char* bytes, std::size_t count, const void* /*context*/)
{
    const std::size_t length = utf8Length(bytes[0]);
    if (length == 0) {
        return unmappable;
    }
    if (count >= 2 && !validSecond(bytes[0], bytes[1])) {
        return unmappable;
    }
    char32_t character = length == 1 ? bytes[0] : bytes[0] & (0x7FU >> length);
    for (std::size_t i = 1; i < count; ++i) {
        if (!isContinuation(bytes[i])) {
            return unmappable;
        }
        character = (character << 6U) | (bytes[i] & 0x3FU);
    }
    if (count < length) {
        return std::nullopt;
    }
    return keyCodeOf(character);
}

std::optional<int> decodeSingleByte(const unsigned char* bytes, std::size_t /*count*/, const void* context)
{
    return static_cast<const signed char*>(context)[bytes[0]];
}

std::optional<int> feedKey(KeyDecoder& decoder, unsigned char byte)
{
    switch (decoder.stage) {
    case KeyDecoder::Stage::start:
        if (byte == escape) {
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
        return escape;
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
