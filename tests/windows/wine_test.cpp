// The Windows build of the program, run under Wine as a user would run it:
// with its output piped to a file, and at a terminal, which Wine turns into
// a Windows console. SPHERE_EXE and WINE name the program and Wine.

#include <array>
#include <cstdlib>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "child_process.h"
#include "cp866_comparison.h"
#include "cp866_text.h"
#include "pty_session.h"
#include "rendered_screen.h"
#include "sample_run.h"

namespace {

std::string fromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : value;
}

const std::string exe = fromEnvironment("SPHERE_EXE");
const std::string probe = fromEnvironment("PROBE_EXE");
const std::string wine = fromEnvironment("WINE");

// A Russian UTF-8 locale, so that Wine gives the console code page 866.
std::vector<std::string> wineEnvironment()
{
    std::vector<std::string> env = {"LANG=ru_RU.UTF-8", "LOCPATH=" LOCALE_DIR, "TERM=xterm"};
    for (const char* name : {"PATH", "HOME", "WINEPREFIX", "WINEDEBUG", "WINEDLLOVERRIDES"}) {
        if (const char* value = std::getenv(name)) {
            env.push_back(std::string(name) + "=" + value);
        }
    }
    return env;
}

// What the screen says, with the cursor movements and colours taken out.
std::string withoutControls(const std::string& screen)
{
    static const std::regex control("\x1b\\[[0-9;?]*[A-Za-z]|\r");
    return std::regex_replace(screen, control, "");
}

class WineProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(exe.empty()) << "SPHERE_EXE names the Windows program";
        ASSERT_FALSE(wine.empty()) << "WINE names Wine";
    }
};

TEST_F(WineProgram, PipedWritesCodePage866WithCrLfAndEndsWithMinusOne)
{
    const TemporaryFile input{std::string(sampleInput)};
    ASSERT_TRUE(input.ok());
    // No terminal, so Wine gives the program no console.
    const ChildRun run =
        runWithoutTerminal({.arguments = {wine, exe}, .environment = wineEnvironment(), .standardInput = input.path()});
    EXPECT_EQ(ending(run.status), "255");
    // The same texts as anywhere, with the host's CR LF line endings.
    std::u8string expected;
    for (const char8_t c : sampleTranscript) {
        if (c == u8'\n') {
            expected += u8'\r';
        }
        expected += c;
    }
    EXPECT_PRED_FORMAT2(cp866TextsEqual, run.out, toCp866(expected));
}

constexpr auto wineStart = std::chrono::seconds(60);

// Wine's console takes the terminal into its own raw mode only once the
// program first reads; what is typed before that would be taken by the
// terminal's line editing. So each session waits for that mode first.

TEST_F(WineProgram, AtATerminalTheDialogueIsReadable)
{
    PtySession session({.arguments = {wine, exe}, .environment = wineEnvironment()});
    ASSERT_TRUE(session.started());
    const std::string centre = utf8(u8"Введите координаты центра");
    const std::string radius = utf8(u8"Введите радиус");
    ASSERT_TRUE(session.waitFor(centre, wineStart)) << session.screen();
    ASSERT_TRUE(session.waitForRawMode()) << session.screen();
    session.type("1 2 3\r");
    ASSERT_TRUE(session.waitFor(radius)) << session.screen();
    session.type("1\r");
    ASSERT_TRUE(session.waitFor(centre)) << session.screen();
    session.type("4 5 6\r");
    ASSERT_TRUE(session.waitFor(radius)) << session.screen();
    session.type("2\r");
    ASSERT_TRUE(session.waitFor("50.2655")) << session.screen();
    session.type("\r");
    EXPECT_EQ(ending(session.waitForExit(std::chrono::seconds(30))), "13");

    // The screen, as the terminal draws it, is the sample run's, line for line.
    std::vector<std::string> expected;
    expected.reserve(sampleScreen.size());
    for (const auto line : sampleScreen) {
        expected.push_back(drawn(line));
    }
    std::vector<std::string> shown = renderedLines(session.screen());
    shown.resize(expected.size());
    EXPECT_EQ(shown, expected) << session.screen();
    EXPECT_TRUE(sameMode(session.mode(), session.initialMode()));
}

// Wine has no Ctrl+Break to send from a terminal, and GenerateConsoleCtrlEvent
// did not end the program under it; but it turns a typed Ctrl+C into a
// control event even with Ctrl+C processing off. That event ends the
// program by the same control handler path as Ctrl+Break and the closing of
// the console window, so it shows whether the input mode is put back first.
TEST_F(WineProgram, EndedByAControlEventDuringTheWaitItPutsTheInputModeBack)
{
    ASSERT_FALSE(probe.empty()) << "PROBE_EXE names the console mode probe";
    PtySession session({.arguments = {wine, probe, exe}, .environment = wineEnvironment()});
    const auto said = [&session](const std::string& text) {
        return withoutControls(session.screen()).find(text) != std::string::npos;
    };
    ASSERT_TRUE(session.waitUntil([&](const std::string&) { return said("waiting\n"); }, wineStart))
        << session.screen();
    // The probe sees the console's line input off before Wine has the
    // terminal in its raw mode.
    ASSERT_TRUE(session.waitForRawMode()) << session.screen();
    session.type("\x03");
    ASSERT_TRUE(session.waitUntil([&](const std::string&) { return said("\nkept\n") || said("\nchanged\n"); },
                                  std::chrono::seconds(30)))
        << withoutControls(session.screen());
    EXPECT_TRUE(said("waiting\nkept\n")) << withoutControls(session.screen());
    EXPECT_EQ(ending(session.waitForExit(std::chrono::seconds(30))), "0");
}

struct KeyCase {
    const char* name;
    std::string typed;
    int exitStatus;
};

void PrintTo(const KeyCase& c, std::ostream* out)
{
    *out << c.name;
}

// Not here, because Wine does not deliver them as a Windows console does:
// Escape alone arrives without its character (27), so the wait reads on;
// Ctrl+C ends the program even with Ctrl+C processing switched off.
const auto keyCases = std::to_array<KeyCase>({
    {"Enter", "\r", 13},
    {"Space", " ", 32},
    {"Latin letter", "q", 'q'},
    {"Cyrillic ya (я)", "\xd1\x8f", 239},
    {"Cyrillic A (А)", "\xd0\x90", 128},
    {"arrow up", "\x1b[A", 0},
    {"F1", "\x1bOP", 0},
});

class WineKeyCodes : public ::testing::TestWithParam<KeyCase> {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(exe.empty()) << "SPHERE_EXE names the Windows program";
        ASSERT_FALSE(wine.empty()) << "WINE names Wine";
    }
};

TEST_P(WineKeyCodes, EndTheWait)
{
    const KeyCase& c = GetParam();
    PtySession session({.arguments = {wine, exe}, .environment = wineEnvironment()});
    ASSERT_TRUE(session.waitFor(utf8(u8"Введите координаты центра"), wineStart)) << session.screen();
    ASSERT_TRUE(session.waitForRawMode()) << session.screen();
    session.type("1 2 3 1 4 5 6 2\r");
    ASSERT_TRUE(session.waitFor("50.2655")) << session.screen();
    session.type(c.typed);
    EXPECT_EQ(ending(session.waitForExit(std::chrono::seconds(30))), std::to_string(c.exitStatus));
    EXPECT_TRUE(sameMode(session.mode(), session.initialMode()));
}

INSTANTIATE_TEST_SUITE_P(WineProgram, WineKeyCodes, ::testing::ValuesIn(keyCases),
                         [](const auto& row) { return testNameOf(row.param.name); });

}  // namespace
