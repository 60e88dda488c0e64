// The built program, run as a user runs it: in a real pseudo-terminal, in
// real locales, and without any terminal at all.

#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ostream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "child_process.h"
#include "cp866_text.h"
#include "gconv_modules.h"
#include "job_session.h"
#include "process_state.h"
#include "pty_session.h"
#include "rendered_screen.h"
#include "sample_run.h"
#include "terminal_suite.h"

namespace {

ChildOptions optionsFor(const std::string& locale, const std::string& standardInput = "")
{
    return {.arguments = {program}, .environment = environmentFor(locale), .standardInput = standardInput};
}

TEST(Terminal, SampleSessionTypedPromptByPrompt)
{
    PtySession session(optionsFor("ru_RU.UTF-8"));
    ASSERT_TRUE(session.started());
    for (const char* typed : {"1 2 3\r", "1\r", "4 5 6\r", "2\r"}) {
        ASSERT_TRUE(session.typeWhenReading(typed)) << session.screen();
    }
    ASSERT_TRUE(session.waitFor(utf8(u8"Площадь поверхности =50.2655"))) << session.screen();
    ASSERT_TRUE(session.waitForRawMode()) << session.screen();
    session.type("\r");
    EXPECT_EQ(ending(session.waitForExit()), "13");
    // Where the line editor is in use, it draws the line being typed itself:
    // only what the terminal shows can be compared.
    const Screen shown = render(session.screen(), 24, 80);
    EXPECT_EQ(shown.rows, sampleScreenRows());
    EXPECT_EQ(shown.cursorRow, 20);
    EXPECT_EQ(shown.cursorColumn, 0);
    EXPECT_TRUE(sameMode(session.mode(), session.initialMode()));
    EXPECT_EQ(session.unreadInput(), 0);
}

TEST(Terminal, AllNumbersOnOneLineAnswerEveryPrompt)
{
    PtySession session(optionsFor("ru_RU.UTF-8"));
    ASSERT_TRUE(session.waitForRead());
    session.type("1 2 3 1 4 5 6 2\r");
    ASSERT_TRUE(session.waitFor(utf8(u8"Площадь поверхности =50.2655"))) << session.screen();
    ASSERT_TRUE(session.waitForRawMode()) << session.screen();
    session.type(" ");
    EXPECT_EQ(ending(session.waitForExit()), "32");
    const auto rows = renderedLines(session.screen());
    EXPECT_EQ(rows[2], drawn(u8"Введите координаты центра \t1 2 3 1 4 5 6 2"));
    EXPECT_EQ(rows[3], drawn(u8"Введите радиус \t"));
    EXPECT_EQ(rows[4], drawn(u8"\t Сфера2:"));
    EXPECT_EQ(rows[5], drawn(u8"Введите координаты центра \tВведите радиус \t"));
    EXPECT_EQ(rows[6], drawn(u8"\tВывод данных о сфере1"));
}

using namespace std::chrono_literals;

// GB18030 is the one character set of these cases that the program
// converts through the C library's iconv.
bool needsGconvModules(const std::string& codeset)
{
    return codeset.find("GB18030") != std::string::npos;
}

struct KeyCase {
    const char* name;
    const char* locale;
    std::string typed;
    int exitStatus;  // the key's code modulo 256, as the shell sees it
    // Typed one after another, each after a pause, as a slow link delivers
    // the rest of a sequence.
    std::chrono::milliseconds pause = 0ms;
    std::vector<std::string> typedLater = {};
    // What arrives after the wait has ended reaches the shell.
    std::string leftForTheShell = {};
};

void PrintTo(const KeyCase& c, std::ostream* out)
{
    *out << c.name << " in " << c.locale;
}

const auto keyCases = std::to_array<KeyCase>({
    {"Enter", "ru_RU.UTF-8", "\r", 13},
    {"Escape alone", "ru_RU.UTF-8", "\x1b", 27},
    {"Space", "ru_RU.UTF-8", " ", 32},
    {"Latin letter", "ru_RU.UTF-8", "q", 'q'},
    {"arrow up", "ru_RU.UTF-8", "\x1b[A", 0},
    {"arrow up, its bytes 10 ms apart", "ru_RU.UTF-8", "\x1b", 0, 10ms, {"[A"}},
    // The time left for a sequence runs from its latest byte, not its first.
    {"arrow up, its bytes 30 ms apart", "ru_RU.UTF-8", "\x1b", 0, 30ms, {"[", "A"}},
    // Too slow to be one key; the man page says what is discarded.
    {"Escape, then [A 300 ms later", "ru_RU.UTF-8", "\x1b", 27, 300ms, {"[A"}, "[A"},
    {"arrow in application mode", "ru_RU.UTF-8", "\x1bOB", 0},
    {"F1", "ru_RU.UTF-8", "\x1bOP", 0},
    {"F5", "ru_RU.UTF-8", "\x1b[15~", 0},
    {"Shift+F5", "ru_RU.UTF-8", "\x1b[15;2~", 0},
    {"Linux console F1", "ru_RU.UTF-8", "\x1b[[A", 0},
    {"a held arrow key", "ru_RU.UTF-8", "\x1b[C\x1b[C\x1b[C\x1b[C", 0},
    {"Ctrl+C", "ru_RU.UTF-8", "\x03", 3},
    // Flow control is off: the terminal would keep these for itself.
    {"Ctrl+S", "ru_RU.UTF-8", "\x13", 19},
    {"Ctrl+Q", "ru_RU.UTF-8", "\x11", 17},
    {"Ctrl+Z", "ru_RU.UTF-8", "\x1a", 26},
    {"Ctrl+backslash", "ru_RU.UTF-8", "\x1c", 28},
    {"Alt+x", "ru_RU.UTF-8", "\x1bx", 'x'},
    // Alt setting the eighth bit (xterm's eightBitInput): x's 0x78 made
    // 0xF8, sent as the character that is in the terminal's character set.
    {"Alt+x with the eighth bit: o with stroke (U+00F8)", "ru_RU.UTF-8", "\xc3\xb8", '?'},
    {"Alt+x with the eighth bit in KOI8-R: soft sign (Ь)", "ru_RU.KOI8-R", "\xf8", 156},
    {"a paste: its first character", "ru_RU.UTF-8", "abc", 'a'},
    {"Cyrillic ya (я)", "ru_RU.UTF-8", "\xd1\x8f", 239},
    {"Cyrillic Yo (Ё)", "ru_RU.UTF-8", "\xd0\x81", 240},
    {"Cyrillic A (А)", "ru_RU.UTF-8", "\xd0\x90", 128},
    {"a character with no code: euro (€)", "ru_RU.UTF-8", "\xe2\x82\xac", '?'},
    {"C locale: a UTF-8 terminal", "C", "\xd1\x8f", 239},
    {"KOI8-R ya", "ru_RU.KOI8-R", "\xd1", 239},
    {"KOI8-R Yo", "ru_RU.KOI8-R", "\xb3", 240},
    {"CP1251 ya", "ru_RU.CP1251", "\xff", 239},
    {"CP1251 A", "ru_RU.CP1251", "\xc0", 128},
    {"CP866 ya", "ru_RU.IBM866", "\xef", 239},
    {"ISO-8859-5 ya", "ru_RU.ISO-8859-5", "\xef", 239},
    {"KOI8-R arrow", "ru_RU.KOI8-R", "\x1b[D", 0},
    {"GB18030 ya", "zh_CN.GB18030", "\xa7\xf1", 239},
    {"GB18030 a Latin letter", "zh_CN.GB18030", "q", 'q'},
    {"GB18030 arrow", "zh_CN.GB18030", "\x1b[A", 0},
});

// The key wait decides a sequence after this long without a further byte.
constexpr auto keyDeadline = 50ms;

struct Pressed {
    std::chrono::steady_clock::time_point first;  // when the first byte went
    bool keptItsTiming;                           // no pause meant to fall within the deadline outlasted it
};

// Types the case's bytes. A busy machine may sleep past the deadline in a
// pause meant to fall within it: the case's premise did not hold then.
Pressed press(PtySession& session, const KeyCase& c)
{
    Pressed pressed{std::chrono::steady_clock::now(), true};
    auto sent = pressed.first;  // the latest byte went no earlier
    session.type(c.typed);
    for (const auto& later : c.typedLater) {
        std::this_thread::sleep_for(c.pause);
        const auto next = std::chrono::steady_clock::now();
        session.type(later);
        const bool withinDeadline = std::chrono::steady_clock::now() - sent < keyDeadline;
        pressed.keptItsTiming = pressed.keptItsTiming && (c.pause >= keyDeadline || withinDeadline);
        sent = next;
    }
    return pressed;
}

// A case whose timing the machine did not keep is played again, a few times.
constexpr int timingTries = 10;

// The wait has ended when the terminal is back in its mode: well within half
// a second of the key, a lone Escape too (this bounds, it does not measure).
void expectTheWaitEndedSoon(PtySession& session, std::chrono::steady_clock::time_point pressed)
{
    ASSERT_TRUE(session.waitForMode(session.initialMode(), 5s));
    EXPECT_LT(std::chrono::steady_clock::now() - pressed, 500ms);
}

// Nothing of the key, nor of what came with it before the wait ended, is
// left for the shell.
void expectLeftForTheShell(PtySession& session, const KeyCase& c)
{
    if (c.leftForTheShell.empty()) {
        EXPECT_EQ(session.unreadInput(), 0);
    }
    EXPECT_EQ(session.lineForTheShell(), c.leftForTheShell + "\n");
}

class KeyCodes : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyCodes, EndTheWaitAndLeaveTheTerminalAsItWas)
{
    const KeyCase& c = GetParam();
    if (withoutGconvModules && needsGconvModules(c.locale)) {
        GTEST_SKIP() << whyWithoutGconvModules;
    }
    for (int tries = 0; tries < timingTries; ++tries) {
        // Standard input has ended at once: the key still comes from the terminal.
        PtySession session(optionsFor(c.locale, "/dev/null"));
        ASSERT_TRUE(session.waitForRawMode()) << session.screen();
        const Pressed pressed = press(session, c);
        if (!pressed.keptItsTiming) {
            continue;
        }
        expectTheWaitEndedSoon(session, pressed.first);
        EXPECT_EQ(ending(session.waitForExit()), std::to_string(c.exitStatus));
        EXPECT_TRUE(sameMode(session.mode(), session.initialMode()));
        expectLeftForTheShell(session, c);
        return;
    }
    FAIL() << "the machine slept past the key's deadline in every try";
}

// The same as the job of a shell with job control, in a process group of
// its own.
TEST_P(KeyCodes, AsAJobEndTheWaitAndLeaveTheTerminalAsItWas)
{
    const KeyCase& c = GetParam();
    if (withoutGconvModules && needsGconvModules(c.locale)) {
        GTEST_SKIP() << whyWithoutGconvModules;
    }
    for (int tries = 0; tries < timingTries; ++tries) {
        JobSession job({"--stdin", "/dev/null"}, optionsFor(c.locale));
        ASSERT_EQ(job.nextReport(), "started");
        ASSERT_TRUE(job.session().waitForRawMode()) << job.session().screen();
        const Pressed pressed = press(job.session(), c);
        if (!pressed.keptItsTiming) {
            continue;
        }
        expectTheWaitEndedSoon(job.session(), pressed.first);
        EXPECT_EQ(job.nextReport(), "exited " + std::to_string(c.exitStatus));
        EXPECT_TRUE(sameMode(job.session().mode(), job.session().initialMode()));
        expectLeftForTheShell(job.session(), c);
        return;
    }
    FAIL() << "the machine slept past the key's deadline in every try";
}

INSTANTIATE_TEST_SUITE_P(Terminal, KeyCodes, ::testing::ValuesIn(keyCases),
                         [](const auto& row) { return testNameOf(row.param.name); });

TEST(Terminal, KeysTypedBeforeTheWaitDoNotAnswerIt)
{
    PtySession session(optionsFor("ru_RU.UTF-8"));
    ASSERT_TRUE(session.waitFor(utf8(u8"Введите координаты центра \t")));
    // The last line is still being edited when the wait starts.
    session.type("1 2 3 1 4 5 6 2\rxyz");
    // The line editor's mode looks raw too: first the reports.
    ASSERT_TRUE(session.waitFor(utf8(u8"Площадь поверхности =50.2655")));
    ASSERT_TRUE(session.waitForRawMode());
    session.type("k");
    EXPECT_EQ(ending(session.waitForExit()), std::to_string('k'));
    EXPECT_EQ(session.unreadInput(), 0);
}

// Where a descriptor of the program leads (Linux: /proc/PID/fd).
std::string descriptorTarget(pid_t pid, int descriptor)
{
    std::array<char, 256> target{};
    const std::string link = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(descriptor);
    const ssize_t n = readlink(link.c_str(), target.data(), target.size());
    return n > 0 ? std::string(target.data(), static_cast<std::size_t>(n)) : "(none)";
}

// `sphere <&-`: the dialogue meets the end of its input at once, and the
// terminal the key wait opens is given the lowest free descriptor, 0.
TEST(Terminal, WithStandardInputClosedTheKeyWaitStillWorks)
{
    ChildOptions options = optionsFor("ru_RU.UTF-8");
    options.closeStandardInput = true;
    PtySession session(options);
    ASSERT_TRUE(session.waitForRawMode()) << session.screen();
    EXPECT_EQ(descriptorTarget(session.pid(), 0), "/dev/tty");
    session.type("k");
    EXPECT_EQ(ending(session.waitForExit()), std::to_string('k'));
    EXPECT_TRUE(sameMode(session.mode(), session.initialMode()));
    EXPECT_EQ(session.unreadInput(), 0);
}

class FatalSignals : public ::testing::TestWithParam<int> {};

TEST_P(FatalSignals, RestoreTheModeBeforeDeath)
{
    const int signalNumber = GetParam();
    if (emulatorKeeps(signalNumber)) {
        GTEST_SKIP() << whyTheEmulatorKeeps(signalNumber);
    }
    PtySession session(optionsFor("ru_RU.UTF-8", "/dev/null"));
    ASSERT_TRUE(session.waitForRawMode());
    kill(session.pid(), signalNumber);
    EXPECT_EQ(ending(session.waitForExit()), "killed by signal " + std::to_string(signalNumber));
    EXPECT_TRUE(sameMode(session.mode(), session.initialMode()));
}

TEST_P(FatalSignals, AsAJobRestoreTheModeBeforeDeath)
{
    const int signalNumber = GetParam();
    if (emulatorKeeps(signalNumber)) {
        GTEST_SKIP() << whyTheEmulatorKeeps(signalNumber);
    }
    JobSession job({"--stdin", "/dev/null"}, optionsFor("ru_RU.UTF-8"));
    ASSERT_EQ(job.nextReport(), "started");
    ASSERT_TRUE(job.session().waitForRawMode());
    job.command("signal " + std::to_string(signalNumber));
    EXPECT_EQ(job.nextReport(), "killed " + std::to_string(signalNumber));
    EXPECT_TRUE(sameMode(job.session().mode(), job.session().initialMode()));
}

// Every signal whose default action ends the process, the faults too, as
// `kill` sends them.
INSTANTIATE_TEST_SUITE_P(Terminal, FatalSignals,
                         ::testing::Values(SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2, SIGPIPE,
                                           SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGABRT, SIGSEGV, SIGBUS, SIGFPE,
                                           SIGILL, SIGTRAP, SIGSYS, SIGIO, SIGPWR, SIGSTKFLT, SIGRTMIN, SIGRTMAX),
                         [](const auto& row) {
                             return row.param >= SIGRTMIN ? "RT" + std::to_string(row.param - SIGRTMIN)
                                                          : testNameOf(sigabbrev_np(row.param));
                         });

class SignalsOfTheCLibrary : public ::testing::TestWithParam<int> {};

// glibc keeps signals 32 and 33 for its threads: it refuses them to
// sigaction and drops them from every signal mask, so no handler of the
// program runs for them. They end it as SIGKILL does: the terminal stays in
// the key wait's mode, which SIGKILL leaves too.
TEST_P(SignalsOfTheCLibrary, EndItAsSigkillDoes)
{
    const int signalNumber = GetParam();
    if (underQemu && signalNumber == 33) {
        GTEST_SKIP() << "under qemu-user signal 33 goes to qemu's own C library, whose handler takes it (glibc's "
                        "signal for changing ids in every thread): the program under qemu never sees it";
    }
    PtySession session(optionsFor("ru_RU.UTF-8", "/dev/null"));
    ASSERT_TRUE(session.waitForRawMode());
    const termios raw = session.mode();
    kill(session.pid(), signalNumber);
    EXPECT_EQ(ending(session.waitForExit()), "killed by signal " + std::to_string(signalNumber));
    EXPECT_TRUE(sameMode(session.mode(), raw));
    EXPECT_FALSE(sameMode(session.mode(), session.initialMode()));
}

INSTANTIATE_TEST_SUITE_P(Terminal, SignalsOfTheCLibrary, ::testing::Values(SIGKILL, 32, 33), [](const auto& row) {
    return row.param == SIGKILL ? std::string("KILL") : "Signal" + std::to_string(row.param);
});

TEST(Terminal, ASignalTheParentIgnoresStaysIgnored)
{
    ChildOptions options = optionsFor("ru_RU.UTF-8", "/dev/null");
    options.ignoreHangup = true;  // as under nohup
    PtySession session(options);
    ASSERT_TRUE(session.waitForRawMode());
    kill(session.pid(), SIGHUP);
    // Taken before the key comes: it must not end the wait.
    ASSERT_TRUE(waitUntilSignalTaken(session.pid(), SIGHUP));
    session.type("k");
    EXPECT_EQ(ending(session.waitForExit()), std::to_string('k'));
    EXPECT_TRUE(sameMode(session.mode(), session.initialMode()));
}

TEST(Terminal, AFatalSignalWhileStoppedLeavesNothingTyped)
{
    PtySession session(optionsFor("ru_RU.UTF-8", "/dev/null"));
    ASSERT_TRUE(session.waitForRawMode());
    kill(session.pid(), SIGSTOP);
    ASSERT_TRUE(waitUntilStopped(session.pid()));
    session.type("abc");
    // `kill PID` of a stopped program: SIGTERM, then SIGCONT.
    kill(session.pid(), SIGTERM);
    kill(session.pid(), SIGCONT);
    EXPECT_EQ(ending(session.waitForExit()), "killed by signal " + std::to_string(SIGTERM));
    EXPECT_TRUE(sameMode(session.mode(), session.initialMode()));
    EXPECT_EQ(session.lineForTheShell(), "\n");
}

TEST(Terminal, StoppedAndContinuedTheWaitGoesOn)
{
    PtySession session(optionsFor("ru_RU.UTF-8", "/dev/null"));
    ASSERT_TRUE(session.waitForRawMode());
    const Waiting waiting = waitingOf(session.pid());
    kill(session.pid(), SIGSTOP);
    ASSERT_TRUE(waitUntilStopped(session.pid()));
    kill(session.pid(), SIGCONT);
    // The key comes once it waits again.
    ASSERT_TRUE(waitUntilWaitingAgain(session.pid(), waiting));
    session.type("\x1b");
    EXPECT_EQ(ending(session.waitForExit()), "27");
}

TEST(Terminal, HangupWhileWaitingEndsWithMinusOne)
{
    ChildOptions options = optionsFor("ru_RU.UTF-8", "/dev/null");
    options.ignoreHangup = true;  // as under nohup
    PtySession session(options);
    ASSERT_TRUE(session.waitForRawMode());
    session.hangUp();
    EXPECT_EQ(ending(session.waitForExit()), "255");
}

// The program run as `setsid sphere <file`: no terminal anywhere.
ChildRun runDetached(std::vector<std::string> environment, const std::string& input,
                     std::vector<std::string> arguments = {})
{
    const TemporaryFile inputFile(input);
    if (!inputFile.ok()) {
        return {};
    }
    arguments.insert(arguments.begin(), program);
    return runWithoutTerminal(
        {.arguments = arguments, .environment = std::move(environment), .standardInput = inputFile.path()});
}

const std::string sampleOutput = utf8(sampleTranscript);

TEST(WithoutTerminal, EndsAtOnceWithMinusOneAndWritesEveryText)
{
    const ChildRun run = runDetached(environmentFor(""), std::string(sampleInput), {"--help", "-v"});
    EXPECT_EQ(ending(run.status), "255");
    EXPECT_EQ(run.out, sampleOutput);
    EXPECT_EQ(run.err, "");
}

TEST(WithoutTerminal, AFullDiskDoesNotStopTheDialogue)
{
    // Every write to /dev/full fails with ENOSPC.
    const ChildRun run = runWithoutTerminal({.arguments = {program},
                                             .environment = environmentFor("ru_RU.UTF-8"),
                                             .standardInput = "/dev/null",
                                             .standardOutput = "/dev/full"});
    EXPECT_EQ(ending(run.status), "255");
}

const std::string locpath = "LOCPATH=" + localeDir;
const std::string utf8Sphere = "\xd0\xa1\xd1\x84\xd0\xb5\xd1\x80\xd0\xb0";

struct LocaleCase {
    const char* name;
    std::vector<std::string> environment;
    const char* codeset;   // what the texts must arrive in
    std::string sphereIn;  // "Сфера" in that codeset, written out by hand
};

void PrintTo(const LocaleCase& c, std::ostream* out)
{
    for (const auto& variable : c.environment) {
        *out << variable << " ";
    }
}

const auto localeCases = std::to_array<LocaleCase>({
    {"UTF-8", {locpath, "LC_ALL=ru_RU.UTF-8"}, "UTF-8", utf8Sphere},
    {"KOI8-R", {locpath, "LC_ALL=ru_RU.KOI8-R"}, "KOI8-R", "\xf3\xc6\xc5\xd2\xc1"},
    {"CP1251", {locpath, "LC_ALL=ru_RU.CP1251"}, "CP1251", "\xd1\xf4\xe5\xf0\xe0"},
    {"IBM866", {locpath, "LC_ALL=ru_RU.IBM866"}, "IBM866", "\x91\xe4\xa5\xe0\xa0"},
    {"ISO-8859-5", {locpath, "LC_ALL=ru_RU.ISO-8859-5"}, "ISO-8859-5", "\xc1\xe4\xd5\xe0\xd0"},
    // LC_CTYPE decides, whatever LANG says.
    {"LC_CTYPE over LANG", {locpath, "LANG=ru_RU.UTF-8", "LC_CTYPE=ru_RU.KOI8-R"}, "KOI8-R", "\xf3\xc6\xc5\xd2\xc1"},
    {"LC_ALL over LC_CTYPE",
     {locpath, "LC_CTYPE=ru_RU.UTF-8", "LC_ALL=ru_RU.KOI8-R"},
     "KOI8-R",
     "\xf3\xc6\xc5\xd2\xc1"},
    // A multi-byte set other than UTF-8.
    {"GB18030", {locpath, "LC_ALL=zh_CN.GB18030"}, "GB18030", "\xa7\xb3\xa7\xe6\xa7\xd6\xa7\xe2\xa7\xd1"},
    {"LANG alone", {locpath, "LANG=ru_RU.CP1251"}, "CP1251", "\xd1\xf4\xe5\xf0\xe0"},
    // An empty variable counts as unset.
    {"empty variables count as unset",
     {locpath, "LANG=ru_RU.KOI8-R", "LC_CTYPE=", "LC_ALL="},
     "KOI8-R",
     "\xf3\xc6\xc5\xd2\xc1"},
    {"codeset written utf8", {locpath, "LC_ALL=ru_RU.utf8"}, "UTF-8", utf8Sphere},
    // The C locale, no locale at all, or one that is not installed: UTF-8.
    {"C", {"LC_ALL=C"}, "UTF-8", utf8Sphere},
    {"POSIX", {"LC_ALL=POSIX"}, "UTF-8", utf8Sphere},
    {"no locale", {}, "UTF-8", utf8Sphere},
    {"a locale not installed", {locpath, "LC_ALL=xx_XX.KOI8-R"}, "UTF-8", utf8Sphere},
});

class Locales : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(Locales, TheTextsArriveInTheLocalesCharacterSet)
{
    const LocaleCase& c = GetParam();
    if (withoutGconvModules && needsGconvModules(c.codeset)) {
        GTEST_SKIP() << whyWithoutGconvModules;
    }
    auto environment = c.environment;
    sanitizerOptionsInto(environment);
    const ChildRun run = runDetached(environment, std::string(sampleInput));
    EXPECT_EQ(ending(run.status), "255");
    // Numbers keep "." even where the locale's own decimal point is ",".
    EXPECT_EQ(run.out, convertWithIconv(sampleOutput, c.codeset, "UTF-8"));
    EXPECT_NE(run.out.find(c.sphereIn + "1:"), std::string::npos);
    EXPECT_EQ(run.err, "");
}

INSTANTIATE_TEST_SUITE_P(WithoutTerminal, Locales, ::testing::ValuesIn(localeCases),
                         [](const auto& row) { return testNameOf(row.param.name); });

}  // namespace
