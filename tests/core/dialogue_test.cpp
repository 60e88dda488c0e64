#include <array>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/dialogue.h"

#include "cp866_comparison.h"
#include "cp866_text.h"
#include "gconv_modules.h"
#include "sample_run.h"

namespace {

// How one report shows its sphere: the numbers as written.
struct Report {
    std::u8string_view x, y, z, radius, volume, area;
};

// What the dialogue writes around the numbers: everything but the echo.
std::string transcript(const Report& first, const Report& second)
{
    std::u8string text = u8"\n\t Сфера1:\nВведите координаты центра \tВведите радиус \t"
                         u8"\n\t Сфера2:\nВведите координаты центра \tВведите радиус \t";
    for (const Report* r : {&first, &second}) {
        text += r == &first ? u8"\n\tВывод данных о сфере1" : u8"\n\tВывод данных о сфере2";
        text += u8"\nСфера с координатами центра \t";
        text.append(r->x).append(u8" ").append(r->y).append(u8" ").append(r->z);
        text.append(u8"\nи радиусом \t").append(r->radius);
        text.append(u8"\nОбъем сферы =").append(r->volume);
        text.append(u8"\nПлощадь поверхности =").append(r->area);
        text += u8"\n";
    }
    return toCp866(text);
}

std::string run(const std::string& input)
{
    std::istringstream in(input);
    std::ostringstream out;
    runDialogue(in, out);
    return out.str();
}

TEST(Dialogue, WritesTheSampleRunInCodePage866)
{
    if (withoutGconvModules) {
        GTEST_SKIP() << whyWithoutGconvModules;
    }
    EXPECT_PRED_FORMAT2(cp866TextsEqual, run(std::string(sampleInput)), toCp866(sampleTranscript));
    // The first heading, byte for byte: С ф е р а are 0x91 0xE4 0xA5 0xE0 0xA0.
    EXPECT_EQ(run("").substr(0, 10), "\n\t \x91\xE4\xA5\xE0\xA0"
                                     "1:");
}

struct Case {
    const char* name = nullptr;
    const char* input = nullptr;
    Report first, second;
};

constexpr Report unread{u8"0", u8"0", u8"0", u8"0", u8"0", u8"0"};
constexpr Report sample1{u8"1", u8"2", u8"3", u8"1", u8"4.18879", u8"12.5664"};
constexpr Report sample2{u8"4", u8"5", u8"6", u8"2", u8"33.5103", u8"50.2655"};

// The texts around the numbers, as the cases below expect them, are those of
// the sample run's one transcript.
TEST(Dialogue, TheCasesTextsAreTheSampleRuns)
{
    if (withoutGconvModules) {
        GTEST_SKIP() << whyWithoutGconvModules;
    }
    EXPECT_EQ(transcript(sample1, sample2), toCp866(sampleTranscript));
}

// A failed read leaves its field and every later one at 0: it is 0 the
// standard extraction stores, and 0 the spheres start from.
const auto cases = std::to_array<Case>({
    {"all eight numbers on one line", "1 2 3 1 4 5 6 2\n", sample1, sample2},
    {"coordinates on separate lines", "1\n2\n3\n1\n\n4\t5\n6\n2\n", sample1, sample2},
    {"text after the last number is left unread", "1 2 3 1 4 5 6 2 junk\n", sample1, sample2},
    {"decimal comma", "1 2 3\n2,5\n4 5 6\n7\n", {u8"1", u8"2", u8"3", u8"2", u8"33.5103", u8"50.2655"}, unread},
    {"letters", "1 x 3\n1\n4 5 6\n2\n", {u8"1", u8"0", u8"0", u8"0", u8"0", u8"0"}, unread},
    {"end of input", "1.5 -2", {u8"1.5", u8"-2", u8"0", u8"0", u8"0", u8"0"}, unread},
    {"no input at all", "", unread, unread},
    {"exponents",
     "1e3 -2.5E-2 +7 100\n1E+2 0.5e1 -0 -1\n",
     {u8"1000", u8"-0.025", u8"7", u8"100", u8"4.18879e+06", u8"125664"},
     {u8"100", u8"5", u8"-0", u8"-1", u8"-4.18879", u8"12.5664"}},
    // Beyond float's range a number is read as the largest float of its
    // sign, and the reading ends; too small to be told from zero it is 0
    // (below the normal floats, the nearest subnormal), and reading goes on.
    {"above float's range", "1e39 2 3\n1\n4 5 6\n2\n", {u8"3.40282e+38", u8"0", u8"0", u8"0", u8"0", u8"0"}, unread},
    {"far above, negative",
     "-1e4000 2 3\n1\n4 5 6\n2\n",
     {u8"-3.40282e+38", u8"0", u8"0", u8"0", u8"0", u8"0"},
     unread},
    {"below float's range",
     "1e-46 -1e-50 1e-40\n1\n4 5 6\n2\n",
     {u8"0", u8"-0", u8"9.99995e-41", u8"1", u8"4.18879", u8"12.5664"},
     sample2},
    {"six significant digits",
     "123456.7 1234567 0.0001 0.00001\n0.1 2.50 1e-5 1e6\n",
     {u8"123457", u8"1.23457e+06", u8"0.0001", u8"1e-05", u8"4.18879e-15", u8"1.25664e-09"},
     {u8"0.1", u8"2.5", u8"1e-05", u8"1e+06", u8"4.18879e+18", u8"1.25664e+13"}},
});

TEST(Dialogue, ReadsAndWritesNumbersAsTheStandardStreamsDo)
{
    if (withoutGconvModules) {
        GTEST_SKIP() << whyWithoutGconvModules;
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_PRED_FORMAT2(cp866TextsEqual, run(c.input), transcript(c.first, c.second));
    }
}

// Records what reaches the terminal at each flush.
class FlushRecorder : public std::streambuf {
public:
    std::vector<std::string> flushed;
    std::string pending;

protected:
    int_type overflow(int_type c) override
    {
        pending += traits_type::to_char_type(c);
        return c;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        pending.append(s, static_cast<std::size_t>(n));
        return n;
    }
    int sync() override
    {
        if (!pending.empty()) {
            flushed.push_back(pending);
            pending.clear();
        }
        return 0;
    }
};

// Hands out one character at a time and notes whether the output had been
// flushed each time the dialogue reads on.
class ReadWatcher : public std::streambuf {
public:
    ReadWatcher(std::string text, const FlushRecorder& output) : text_(std::move(text)), output_(output) {}
    [[nodiscard]] int readsBeforeFlush() const { return readsBeforeFlush_; }

protected:
    int_type underflow() override
    {
        if (!output_.pending.empty()) {
            ++readsBeforeFlush_;
        }
        if (next_ == text_.size()) {
            return traits_type::eof();
        }
        current_ = text_[next_++];
        setg(&current_, &current_, &current_ + 1);
        return traits_type::to_int_type(current_);
    }

private:
    std::string text_;
    std::size_t next_ = 0;
    char current_ = 0;
    const FlushRecorder& output_;
    int readsBeforeFlush_ = 0;
};

TEST(Dialogue, FlushesAfterEveryWriteAndBeforeEveryRead)
{
    if (withoutGconvModules) {
        GTEST_SKIP() << whyWithoutGconvModules;
    }
    FlushRecorder recorder;
    ReadWatcher watcher(std::string(sampleInput), recorder);
    std::ostream out(&recorder);
    std::istream in(&watcher);
    runDialogue(in, out);

    EXPECT_EQ(watcher.readsBeforeFlush(), 0);
    EXPECT_TRUE(recorder.pending.empty());
    // One flush for each text and each number, in the order written.
    std::vector<std::string> expected;
    for (const auto* piece : {u8"\n\t Сфера1:",
                              u8"\nВведите координаты центра \t",
                              u8"Введите радиус \t",
                              u8"\n\t Сфера2:",
                              u8"\nВведите координаты центра \t",
                              u8"Введите радиус \t",
                              u8"\n\tВывод данных о сфере1",
                              u8"\nСфера с координатами центра \t",
                              u8"1",
                              u8" ",
                              u8"2",
                              u8" ",
                              u8"3",
                              u8"\nи радиусом \t",
                              u8"1",
                              u8"\nОбъем сферы =",
                              u8"4.18879",
                              u8"\nПлощадь поверхности =",
                              u8"12.5664",
                              u8"\n",
                              u8"\n\tВывод данных о сфере2",
                              u8"\nСфера с координатами центра \t",
                              u8"4",
                              u8" ",
                              u8"5",
                              u8" ",
                              u8"6",
                              u8"\nи радиусом \t",
                              u8"2",
                              u8"\nОбъем сферы =",
                              u8"33.5103",
                              u8"\nПлощадь поверхности =",
                              u8"50.2655",
                              u8"\n"}) {
        expected.push_back(toCp866(piece));
    }
    ASSERT_EQ(recorder.flushed.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("flush " + std::to_string(i + 1));
        EXPECT_PRED_FORMAT2(cp866TextsEqual, recorder.flushed[i], expected[i]);
    }
}

}  // namespace
