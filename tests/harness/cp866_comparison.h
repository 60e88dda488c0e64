#pragma once

// Texts in code page 866 compared in a test: a failure shows both in UTF-8,
// line by line, and the line and column where they first differ, rather
// than a kilobyte of escaped bytes a side.
//   EXPECT_PRED_FORMAT2(cp866TextsEqual, actual, expected);

#include <algorithm>
#include <array>
#include <cstdio>
#include <iomanip>
#include <sstream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "cp866_text.h"

namespace cp866_comparison {

// One line of a text in UTF-8, with its tabs and other control characters
// written as escapes, so that they show.
inline std::string shown(std::string_view line)
{
    std::string out;
    for (const char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\t') {
            out += "\\t";
        } else if (byte == '\r') {
            out += "\\r";
        } else if (byte < 0x20U || byte == 0x7FU) {
            std::array<char, 5> escape{};
            std::snprintf(escape.data(), escape.size(), "\\x%02X", byte);
            out += escape.data();
        } else {
            out += fromCp866(std::string_view(&c, 1));
        }
    }
    return out;
}

// How many columns a line shown in UTF-8 takes: one a character.
inline std::size_t columns(std::string_view utf8Text)
{
    return static_cast<std::size_t>(std::count_if(
        utf8Text.begin(), utf8Text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0U) != 0x80U; }));
}

// What a text has at a place: its character, a line break or its end.
inline std::string at(std::string_view text, std::size_t place)
{
    if (place == text.size()) {
        return "the end of the text";
    }
    if (text[place] == '\n') {
        return "a line break";
    }
    std::string character = "'";
    character += shown(text.substr(place, 1));
    character += "'";
    return character;
}

// The line of a text that starts at a place, up to its line break.
inline std::string_view lineFrom(std::string_view text, std::size_t start)
{
    return text.substr(start, text.find('\n', start) - start);
}

inline void listLines(std::ostream& out, std::string_view text)
{
    const int width = static_cast<int>(std::to_string(std::count(text.begin(), text.end(), '\n') + 1).size());
    std::size_t number = 1;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            if (start < text.size()) {
                out << "    " << std::setw(width) << number << " | " << shown(text.substr(start))
                    << "   (no line break at the end)\n";
            }
            return;
        }
        out << "    " << std::setw(width) << number << " | " << shown(text.substr(start, end - start)) << "\n";
        start = end + 1;
        ++number;
    }
}

}  // namespace cp866_comparison

inline ::testing::AssertionResult cp866TextsEqual(const char* actualExpression, const char* expectedExpression,
                                                  std::string_view actual, std::string_view expected)
{
    using namespace cp866_comparison;
    if (actual == expected) {
        return ::testing::AssertionSuccess();
    }
    // Code page 866 has one byte a character, so the byte's place in its line
    // is the character's column.
    const auto place = static_cast<std::size_t>(
        std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end()).first - actual.begin());
    const std::string_view before = actual.substr(0, place);
    const std::size_t lineNumber = static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n')) + 1;
    const std::size_t lastBreak = before.rfind('\n');
    const std::size_t lineStart = lastBreak == std::string_view::npos ? 0 : lastBreak + 1;
    const std::size_t column = place - lineStart + 1;

    std::ostringstream out;
    out << "The code page 866 texts " << actualExpression << " and " << expectedExpression << " differ at line "
        << lineNumber << ", column " << column << ": " << at(actual, place) << " where " << at(expected, place)
        << " is expected.\n"
        << "  actual   | " << shown(lineFrom(actual, lineStart)) << "\n"
        << "  expected | " << shown(lineFrom(expected, lineStart)) << "\n"
        << "             " << std::string(columns(shown(before.substr(lineStart))), ' ') << "^\n"
        << actualExpression << ", in UTF-8:\n";
    listLines(out, actual);
    out << expectedExpression << ", in UTF-8:\n";
    listLines(out, expected);
    return ::testing::AssertionFailure() << out.str();
}
