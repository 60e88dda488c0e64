// The row the line editor draws again as an answer's prompt: what a
// terminal that does not reflow shows before the cursor after the texts,
// and after the window is resized.

#include "posix/editor/editor_prompt.h"

#include <clocale>
#include <cstddef>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "child_process.h"

namespace {

// Three tables of cases drive three parameterized suites. Each case carries its input with the
// result expected, and its name becomes the test's name. The first suite checks the text left on
// the cursor's row, the second that row cut to a new width, the third the rows on which the cursor
// and the end of an edited line fall.
struct RowCase {
    const char* name;
    std::string written;
    // In columns; 0 stands for an unknown width, at which nothing wraps.
    std::size_t width;
    std::string row;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct; a failure then shows the case's name.
void PrintTo(const RowCase& c, std::ostream* out)
{
    *out << c.name;
}

class RowBeforeCursor : public testing::TestWithParam<RowCase> {};

TEST_P(RowBeforeCursor, IsWhatTheTerminalShows)
{
    EXPECT_EQ(rowBeforeCursor(GetParam().written, GetParam().width), GetParam().row);
}

// At width 12 the ten letters leave the cursor in column 10, counted from 0. The next stop, 16, is
// past the edge, so the tab ends in column 11 and adds one space. Names must stay distinct after
// testNameOf, which turns each run of other characters into one underscore.
INSTANTIATE_TEST_SUITE_P(
    EditorPrompt, RowBeforeCursor,
    testing::Values(RowCase{"plain text", "ab", 80, "ab"}, RowCase{"a tab to the next stop", "ab\tc", 80, "ab      c"},
                    RowCase{"a tab on a stop goes on to the next", "abcdefgh\t", 80, "abcdefgh        "},
                    RowCase{"a tab stops in the last column", "abcdefghij\t", 12, "abcdefghij "},
                    RowCase{"text that wraps", "abcdefghij", 4, "ij"},
                    RowCase{"the last column written: the cursor waits on it", "abcd", 4, "abcd"},
                    RowCase{"a tab while the cursor waits moves nothing", "abcd\t", 4, "abcd"},
                    RowCase{"the next character after a wait starts a row", "abcde", 4, "e"},
                    RowCase{"an unknown width wraps nothing", "abcdefghij\tk", 0, "abcdefghij      k"}),
    [](const auto& row) { return testNameOf(row.param.name); });

struct FitCase {
    const char* name;
    std::string row;
    std::size_t width;
    std::string fitted;
};

void PrintTo(const FitCase& c, std::ostream* out)
{
    *out << c.name;
}

class FitRow : public testing::TestWithParam<FitCase> {};

TEST_P(FitRow, KeepsWhatTheTerminalKeeps)
{
    // A copy, since fitRow changes its argument in place and the parameter is const.
    std::string row = GetParam().row;
    fitRow(row, GetParam().width);
    EXPECT_EQ(row, GetParam().fitted);
}

// A row that reaches the width is cut to one column less: 4 leaves "abc", even from "abcd".
INSTANTIATE_TEST_SUITE_P(EditorPrompt, FitRow,
                         testing::Values(FitCase{"narrower: cut before the last column", "abcdefgh", 4, "abc"},
                                         FitCase{"exactly as wide: the cursor stops in the last column", "abcd", 4,
                                                 "abc"},
                                         FitCase{"wider: kept as drawn", "abcd", 80, "abcd"},
                                         FitCase{"an unknown width: kept", "abcd", 0, "abcd"}),
                         [](const auto& row) { return testNameOf(row.param.name); });

struct RowsCase {
    const char* name;
    std::size_t promptWidth;
    std::wstring line;
    // An index into the line in characters, not columns; it may equal the length.
    std::size_t cursor;
    std::size_t width;
    std::size_t cursorRow;
    // Counted from 0 at the prompt's row, like cursorRow; a line that exactly fills its row ends
    // on the next.
    std::size_t lastRow;
};

void PrintTo(const RowsCase& c, std::ostream* out)
{
    *out << c.name;
}

// Wide and unprintable characters as a UTF-8 terminal has them.
class EditorRowsOf : public testing::TestWithParam<RowsCase> {
protected:
    // The locale belongs to the whole process, so TearDown puts "C" back for later tests. If it
    // cannot be set, the fatal assertion skips the test body.
    void SetUp() override { ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr); }
    void TearDown() override { std::setlocale(LC_CTYPE, "C"); }
};

TEST_P(EditorRowsOf, AreWhereLibeditDrawsTheLine)
{
    const RowsCase& c = GetParam();
    const EditorRows rows = editorRows(c.promptWidth, c.line, c.cursor, c.width);
    EXPECT_EQ(rows.cursor, c.cursorRow);
    EXPECT_EQ(rows.last, c.lastRow);
}

INSTANTIATE_TEST_SUITE_P(
    EditorPrompt, EditorRowsOf,
    testing::Values(RowsCase{"a line within its row", 4, L"abc", 3, 8, 0, 0},
                    RowsCase{"a line that wraps, the cursor at its end", 4, L"abcdefgh", 8, 8, 1, 1},
                    RowsCase{"a line that wraps, the cursor on the prompt's row", 4, L"abcdefgh", 2, 8, 0, 1},
                    RowsCase{"a full row puts the cursor on the next", 4, L"abcd", 4, 8, 1, 1},
                    RowsCase{"a prompt as wide as the window", 8, L"", 0, 8, 1, 1},
                    RowsCase{"a row of its own for every width", 2, std::wstring(20, L'x'), 20, 8, 2, 2},
                    RowsCase{"a tab fills to its stop, past the edge", 6, L"\tx", 1, 8, 1, 1},
                    RowsCase{"a tab after a wrap stops at the next stop", 14, L"ab\tx", 3, 16, 1, 1},
                    RowsCase{"a control character shows as two", 6, L"\x01x", 1, 8, 1, 1},
                    RowsCase{"an unprintable character shows its code", 2, L"\x0378", 1, 8, 1, 1},
                    RowsCase{"a wide character that does not fit goes to the next row", 7, L"\x4e00", 1, 8, 1, 1},
                    RowsCase{"the cursor on such a character is where it goes", 7, L"\x4e00", 0, 8, 1, 1},
                    RowsCase{"a wide character that just fits fills the row", 6, L"\x4e00", 0, 8, 0, 1},
                    RowsCase{"a wide character in a row of one column takes the row", 0, L"a\u4e00b", 3, 1, 3, 3},
                    RowsCase{"the cursor on it stays on its row", 0, L"a\u4e00b", 1, 1, 1, 3},
                    RowsCase{"an unknown width wraps nothing", 70, std::wstring(100, L'x'), 100, 0, 0, 0}),
    [](const auto& row) { return testNameOf(row.param.name); });

}  // namespace
