// Long answers read from a file, without a terminal: the built program reads
// standard input in blocks, and a number may lie across two of them. What it
// writes is what the dialogue writes for the same text read from memory.

#include <array>
#include <cstddef>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "core/dialogue.h"

#include "child_process.h"
#include "cp866_text.h"
#include "terminal_suite.h"

namespace {

struct LongInputCase {
    const char* name;
    std::string input;
};

void PrintTo(const LongInputCase& c, std::ostream* out)
{
    *out << c.name;
}

// The dialogue's own writing for `input`, in UTF-8 as the program writes it
// in C.UTF-8.
std::string expectedFor(const std::string& input)
{
    std::istringstream in(input);
    std::ostringstream out;
    runDialogue(in, out);
    return convertWithIconv(out.str(), "UTF-8", "IBM866");
}

// `count` blanks, then answers whose first number starts at the end of them.
std::string blanksThen(std::size_t count, const std::string& answers)
{
    return std::string(count, ' ') + answers;
}

const std::string answers = "123.456 -7.5e2 3\n1\n4 5 6\n2\n";

const auto longInputCases = std::to_array<LongInputCase>({
    // A number across the end of a block of 1024, 4096 or 8191 bytes, or
    // just after one.
    {"number across 1024", blanksThen(1020, answers)},
    {"number across 4096", blanksThen(4093, answers)},
    {"number across 8191", blanksThen(8188, answers)},
    {"number across 8192", blanksThen(8190, answers)},
    {"number after 8191", blanksThen(8191, answers)},
    {"number after 16384", blanksThen(16384, answers)},
    {"a mebibyte of blanks", blanksThen(1U << 20U, answers)},
    {"a mebibyte of line breaks", std::string(1U << 20U, '\n') + answers},
    {"a mebibyte of digits", std::string(1U << 20U, '7') + " 2 3\n1\n4 5 6\n2\n"},
    {"a mebibyte of digits after a point", "0." + std::string(1U << 20U, '3') + " 2 3\n1\n4 5 6\n2\n"},
    {"a mebibyte of zeros before a digit", std::string(1U << 20U, '0') + "9 2 3\n1\n4 5 6\n2\n"},
    {"a long line of answers", blanksThen(5000, "1 2 3 1 4 5 6 2") + std::string(9000, ' ')},
});

class LongInput : public ::testing::TestWithParam<LongInputCase> {};

TEST_P(LongInput, IsReadAsTheDialogueReadsItFromMemory)
{
    const LongInputCase& c = GetParam();
    const TemporaryFile input(c.input);
    ASSERT_TRUE(input.ok());
    const ChildRun run = runWithoutTerminal(
        {.arguments = {program}, .environment = environmentFor("C.UTF-8", ""), .standardInput = input.path()});
    EXPECT_EQ(ending(run.status), "255");
    EXPECT_EQ(run.out, expectedFor(c.input));
    EXPECT_EQ(run.err, "");
}

INSTANTIATE_TEST_SUITE_P(WithoutTerminal, LongInput, ::testing::ValuesIn(longInputCases),
                         [](const auto& row) { return testNameOf(row.param.name); });

}  // namespace
