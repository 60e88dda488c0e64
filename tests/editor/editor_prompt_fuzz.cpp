// Arbitrary prompts, answers and widths for the layout of an edited answer:
// it must always come to an end, at every width from one column up (0: no
// wrapping), with the cursor on a column of the row and the rows in the
// order of the characters. The first byte is the width; the second splits
// the rest into the program's text (code page 866 bytes) and the answer,
// two bytes a character (a surrogate's code taken to U+1F000 and on).
//
// Built with libFuzzer (SPHERE_LIBFUZZER) this is the fuzz target; otherwise
// main() runs it over the files and folders it is given, the committed
// corpus among them, so that a crash file is a regression case.

#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#ifndef SPHERE_LIBFUZZER
#include "fuzz_replay.h"  // the corpus replayed by a main() of its own
#endif
#include "posix/editor/editor_prompt.h"

namespace {

void check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

// A character of the answer from two bytes, low first: those that would be
// surrogates are taken past U+FFFF instead, to U+1F000 and on (emoji).
wchar_t characterOf(std::uint8_t low, std::uint8_t high)
{
    std::uint32_t code = low | (static_cast<std::uint32_t>(high) << 8U);
    if (code >= 0xD800 && code <= 0xDFFF) {
        code = 0x1F000 + (code - 0xD800);
    }
    return static_cast<wchar_t>(code);
}

void checkPrompt(std::string_view text, std::size_t width)
{
    const std::string cells = promptCells(text, width);
    std::size_t tabs = 0;
    for (const char c : text) {
        tabs += c == '\t' ? 1 : 0;
    }
    check(cells.find('\t') == std::string::npos);
    check(cells.size() >= text.size() - tabs && cells.size() <= text.size() - tabs + 8 * tabs);
    const std::string prompt = promptFor(cells);
    check(prompt.empty() == cells.empty());
    check(prompt.empty() || prompt.substr(0, 3) == std::string{literalMark, '\r', literalMark});
}

void checkRows(std::size_t promptWidth, std::wstring_view line, std::size_t width)
{
    EditorRows previous{0, 0, 0};
    for (std::size_t cursor = 0; cursor <= line.size(); ++cursor) {
        const EditorRows rows = editorRows(promptWidth, line, cursor, width);
        check(width == 0 || rows.column < width);
        check(rows.cursor <= rows.last);
        // Each row takes at least one cell or ends at a line break; a
        // character takes at most eight (\U+ and five digits, a tab).
        check(rows.last <= promptWidth + 9 * line.size() + 1);
        if (cursor > 0) {
            check(rows.last == previous.last);
            check(rows.cursor > previous.cursor || (rows.cursor == previous.cursor && rows.column >= previous.column));
        }
        previous = rows;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // libedit lays the answer out by the terminal's character set: UTF-8 here.
    static const bool localeSet = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
    check(localeSet);
    if (size < 2) {
        return 0;
    }
    const std::size_t width = data[0];
    const std::size_t split = 2 + data[1] % (size - 1);
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the fuzzer's bytes as the program's text
    const std::string_view text(reinterpret_cast<const char*>(data + 2), split - 2);
    std::wstring line;
    for (std::size_t i = split; i + 1 < size; i += 2) {
        line += characterOf(data[i], data[i + 1]);
    }
    checkPrompt(text, width);
    checkRows(promptCells(text, width).size(), line, width);
    return 0;
}
