// The cells the line editor draws again as an answer's prompt: what a
// terminal shows of the program's text at each width, and where libedit
// then draws the line.

#include <clocale>
#include <cstddef>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "posix/editor/editor_prompt.h"

#include "child_process.h"

namespace {

// One run of promptCells: `written` goes in with `width`, and `cells` must come out exactly, so a
// wrong count of trailing spaces fails too.
struct CellsCase {
    const char* name;
    std::string written;
    // In columns; 0 stands for an unknown width, where a tab has no last column to stop in: after
    // ten characters it goes on to column 16, six spaces.
    std::size_t width;
    // Tabs become spaces here, but a wrap leaves no mark: rows follow one another without a break.
    std::string cells;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type; without it a failure would show the struct's raw bytes.
void PrintTo(const CellsCase& c, std::ostream* out)
{
    *out << c.name;
}

class PromptCells : public testing::TestWithParam<CellsCase> {};

TEST_P(PromptCells, AreWhatTheTerminalShows)
{
    EXPECT_EQ(promptCells(GetParam().written, GetParam().width), GetParam().cells);
}

// 26 characters and a tab, as the centre prompt.
const std::string centrePrompt = std::string(25, 'a') + " \t";

// The centre prompt's tab starts after 26 cells. At width 80 it goes to column 32, six spaces; at
// 30 it stops in the last column, 29, three spaces; at 25 the 26th character is alone on the
// second row, so the tab goes from column 1 to 8, seven spaces.
INSTANTIATE_TEST_SUITE_P(
    EditorPrompt, PromptCells,
    testing::Values(
        CellsCase{"plain text", "ab", 80, "ab"}, CellsCase{"a tab to the next stop", "ab\tc", 80, "ab      c"},
        CellsCase{"a tab on a stop goes on to the next", "abcdefgh\t", 80, "abcdefgh        "},
        CellsCase{"a tab stops in the last column", "abcdefghij\t", 12, "abcdefghij "},
        CellsCase{"text that wraps keeps every row", "abcdefghij", 4, "abcdefghij"},
        CellsCase{"the last column written: the cursor waits on it", "abcd", 4, "abcd"},
        CellsCase{"a tab while the cursor waits moves nothing", "abcd\t", 4, "abcd"},
        CellsCase{"the next character after a wait starts a row", "abcde", 4, "abcde"},
        CellsCase{"a tab after a wrap stops on the new row", "abcde\t", 4, "abcde  "},
        CellsCase{"the centre prompt in a window as wide", centrePrompt, 80, centrePrompt.substr(0, 26) + "      "},
        CellsCase{"the centre prompt, its tab cut short", centrePrompt, 30, centrePrompt.substr(0, 26) + "   "},
        CellsCase{"the centre prompt wrapped, its tab on the next row", centrePrompt, 25,
                  centrePrompt.substr(0, 26) + "       "},
        CellsCase{"the centre prompt one column wide", centrePrompt, 1, centrePrompt.substr(0, 26)},
        CellsCase{"an unknown width wraps nothing", "abcdefghij\tk", 0, "abcdefghij      k"}),
    [](const auto& row) { return testNameOf(row.param.name); });

struct RowsCase {
    const char* name;
    std::size_t promptWidth;
    std::wstring line;
    // An index into `line`, not a column; `line.size()` puts the cursor after the last character.
    std::size_t cursor;
    std::size_t width;
    // Rows count from 0, the row where the prompt starts.
    std::size_t cursorRow;
    std::size_t lastRow;
};

void PrintTo(const RowsCase& c, std::ostream* out)
{
    *out << c.name;
}

// Wide and unprintable characters as a UTF-8 terminal has them.
class EditorRowsOf : public testing::TestWithParam<RowsCase> {
protected:
    // The locale belongs to the whole process and decides which characters are wide or printable;
    // if it can't be set, the test's body is skipped.
    void SetUp() override { ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr); }
    // Runs even after a failed SetUp, so later tests in the process start from the "C" locale.
    void TearDown() override { std::setlocale(LC_CTYPE, "C"); }
};

TEST_P(EditorRowsOf, AreWhereLibeditDrawsTheLine)
{
    const RowsCase& c = GetParam();
    const EditorRows rows = editorRows(c.promptWidth, c.line, c.cursor, c.width);
    EXPECT_EQ(rows.cursor, c.cursorRow);
    EXPECT_EQ(rows.last, c.lastRow);
}

// Unlike promptCells, a full row moves the cursor on at once: 4 + 4 cells at width 8 give row 1. A
// control character takes two cells, so 6 + 2 does the same. A wide character at column 7 moves
// whole to row 1.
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
