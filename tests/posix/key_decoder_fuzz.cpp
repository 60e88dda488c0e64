// Arbitrary bytes for the key decoder: it must always come to an end, read
// only what it is given and take every sequence whole. The first byte of an
// input picks the terminal's character set (odd: a single-byte set, even:
// UTF-8); the rest are keys, one after another.
//
// Built with libFuzzer (SPHERE_LIBFUZZER) this is the fuzz target; otherwise
// main() runs it over the files and folders it is given, the committed
// corpus among them, so that a crash file is a regression case.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

#ifndef SPHERE_LIBFUZZER
#include "fuzz_replay.h"  // the corpus replayed by a main() of its own
#endif
#include "posix/key_decoder.h"

namespace {

void check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

bool between(std::uint8_t byte, int low, int high)
{
    return byte >= low && byte <= high;
}

// Where a key that starts at `start` must end, by the plain rules of the
// sequences; 0 where these rules leave it to the character decoding.
std::size_t expectedEnd(const std::uint8_t* data, std::size_t size, std::size_t start)
{
    if (data[start] != 0x1B || start + 1 >= size) {
        return 0;
    }
    std::size_t i = start + 1;
    if (data[i] == 0x1B && i + 1 < size && (data[i + 1] == '[' || data[i + 1] == 'O')) {
        ++i;  // Alt before a sequence
    }
    if (data[i] == '[' && i + 1 < size && data[i + 1] == '[') {
        return i + 2 < size ? i + 3 : 0;
    }
    const bool csi = data[i] == '[';
    if (!csi && data[i] != 'O') {
        return 0;
    }
    for (++i; i < size; ++i) {
        if (!(csi ? between(data[i], 0x20, 0x3F) : between(data[i], 0x30, 0x3F))) {
            return i + 1;
        }
    }
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    // The first byte picks the terminal's character set.
    ByteCodes table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        table[i] = static_cast<signed char>(i * 7);
    }
    const TextDecoding decoding =
        (data[0] & 1U) != 0 ? TextDecoding{ByteTableDecoding{&table}} : TextDecoding{Utf8Decoding{}};
    std::size_t next = 1;
    while (next < size) {
        const std::size_t start = next;
        KeyDecoder decoder{decoding};
        std::optional<int> key;
        while (!key && next < size) {
            key = feedByte(decoder, data[next++]);
        }
        const bool cutShort = !key;
        if (cutShort) {
            key = endKey(decoder);
        }
        check(key.has_value() && *key >= -128 && *key <= 127);
        check(next > start && next <= size);
        const std::size_t end = expectedEnd(data, size, start);
        if (end != 0) {
            check(!cutShort && next == end && *key == 0);
        }
    }
    return 0;
}
