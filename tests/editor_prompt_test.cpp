// The row the line editor draws again as an answer's prompt: what a
// terminal that does not reflow shows before the cursor after the texts,
// and after the window is resized.

#include "editor_prompt.h"

#include <cstddef>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "child_process.h"

namespace {

struct RowCase {
    const char* name;
    std::string written;
    std::size_t width;
    std::string row;
};

void PrintTo(const RowCase& c, std::ostream* out)
{
    *out << c.name;
}

class RowBeforeCursor : public testing::TestWithParam<RowCase> {};

TEST_P(RowBeforeCursor, IsWhatTheTerminalShows)
{
    EXPECT_EQ(rowBeforeCursor(GetParam().written, GetParam().width), GetParam().row);
}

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
    std::string row = GetParam().row;
    fitRow(row, GetParam().width);
    EXPECT_EQ(row, GetParam().fitted);
}

INSTANTIATE_TEST_SUITE_P(EditorPrompt, FitRow,
                         testing::Values(FitCase{"narrower: cut before the last column", "abcdefgh", 4, "abc"},
                                         FitCase{"exactly as wide: the cursor stops in the last column", "abcd", 4,
                                                 "abc"},
                                         FitCase{"wider: kept as drawn", "abcd", 80, "abcd"},
                                         FitCase{"an unknown width: kept", "abcd", 0, "abcd"}),
                         [](const auto& row) { return testNameOf(row.param.name); });

}  // namespace
