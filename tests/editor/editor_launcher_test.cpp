// An answer edited however the program is started and whatever bytes are
// typed: as its own session's leader, with the user's own signal keys, with
// few descriptors to spare, with a small stack, in the user's non-canonical
// mode, and with bytes that are no character or a NUL.

#include <algorithm>
#include <chrono>
#include <csignal>
#include <ostream>
#include <string>
#include <sys/resource.h>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "child_process.h"
#include "cp866_text.h"
#include "job_session.h"
#include "process_state.h"
#include "pty_session.h"
#include "rendered_screen.h"
#include "terminal_mode.h"
#include "terminal_suite.h"

namespace {

using namespace std::chrono_literals;

const std::vector<std::string> laterAnswers = {"1\r", "4 5 6\r", "2\r"};

// Types each answer once the program (or `reader`) reads, and waits until
// the last has been read.
bool typeEach(PtySession& session, const std::vector<std::string>& answers, pid_t reader = 0)
{
    return std::ranges::all_of(answers,
                               [&](const std::string& answer) { return session.typeWhenReading(answer, reader); });
}

// The leader of its own session is alone in an orphaned process group: the
// kernel discards a stop by default action, and Ctrl+Z stops nothing. The
// editing goes on in the editor's mode.
TEST(EditorLauncher, AsItsOwnSessionsLeaderCtrlZLeavesTheEditorsMode)
{
    PtySession session({.arguments = {program}, .environment = environmentFor("ru_RU.UTF-8")});
    ASSERT_TRUE(session.typeWhenReading("1 2 "));
    const termios editing = session.mode();
    ASSERT_EQ(editing.c_lflag & ICANON, 0U);
    ASSERT_TRUE(session.waitForReadAllShown());
    const Waiting reading = waitingOf(session.pid());
    session.type("\x1a");
    ASSERT_TRUE(waitUntilWaitingAgain(session.pid(), reading));
    EXPECT_TRUE(sameMode(session.mode(), editing));
    std::vector<std::string> answers = laterAnswers;
    answers.insert(answers.begin(), "3\r");
    ASSERT_TRUE(typeEach(session, answers));
    ASSERT_TRUE(waitForKeyWait(session));
    session.type("\r");
    EXPECT_EQ(ending(session.waitForExit()), "13");
    const Screen shown = render(session.screen(), 24, 80);
    EXPECT_EQ(shown.rows, sampleScreenRows()) << describe(shown);
    EXPECT_TRUE(sameMode(session.mode(), session.initialMode()));
}

struct SignalKeyCase {
    const char* name;
    UserSettings settings;
    std::string key;  // typed on the empty first answer, then Ctrl+U
};

void PrintTo(const SignalKeyCase& c, std::ostream* out)
{
    *out << c.name;
}

class TheUsersSignalKeys : public testing::TestWithParam<SignalKeyCase> {};

// As with the terminal's own line input: a key the user has taken off a
// signal is a key.
TEST_P(TheUsersSignalKeys, HoldWhileAnAnswerIsEdited)
{
    const SignalKeyCase& c = GetParam();
    JobSession shell({}, {.arguments = {program}, .environment = environmentFor("ru_RU.UTF-8")}, c.settings);
    ASSERT_EQ(shell.nextReport(), "started");
    PtySession& session = shell.session();
    const pid_t job = firstChildOf(session.pid());
    std::vector<std::string> answers = laterAnswers;
    answers.insert(answers.begin(), c.key + "\x15" + "1 2 3\r");
    EXPECT_TRUE(typeEach(session, answers, job));
    ASSERT_TRUE(waitForKeyWait(session));
    session.type("\r");
    EXPECT_EQ(shell.nextReport(), "exited 13");
    session.collect();
    EXPECT_NE(session.screen().find(utf8(u8"центра \t1 2 3\r\n")), std::string::npos) << session.screen();
    EXPECT_TRUE(sameMode(session.mode(), session.initialMode()));
}

INSTANTIATE_TEST_SUITE_P(
    EditorLauncher, TheUsersSignalKeys,
    testing::Values(
        SignalKeyCase{"susp undef, Ctrl+Z", [](termios& m) { m.c_cc[VSUSP] = _POSIX_VDISABLE; }, "\x1a"},
        SignalKeyCase{"intr undef, Ctrl+C", [](termios& m) { m.c_cc[VINTR] = _POSIX_VDISABLE; }, "\x03"},
        SignalKeyCase{"quit undef, Ctrl+Backslash", [](termios& m) { m.c_cc[VQUIT] = _POSIX_VDISABLE; }, "\x1c"},
        SignalKeyCase{"-isig, Ctrl+C", [](termios& m) { m.c_lflag &= ~static_cast<tcflag_t>(ISIG); }, "\x03"},
        SignalKeyCase{"-isig, Ctrl+Z", [](termios& m) { m.c_lflag &= ~static_cast<tcflag_t>(ISIG); }, "\x1a"},
        SignalKeyCase{"-isig, Ctrl+C after a key put in literally",
                      [](termios& m) { m.c_lflag &= ~static_cast<tcflag_t>(ISIG); },
                      "\x16"
                      "a\x03"},
        SignalKeyCase{"susp is Ctrl+X, Ctrl+Z", [](termios& m) { m.c_cc[VSUSP] = '\x18'; }, "\x1a"}),
    [](const auto& row) { return testNameOf(row.param.name); });

struct NoCharacterCase {
    const char* name;
    const char* locale;
    const char* codeset;
    std::string bytes;  // typed between "1 " and "2 3"
};

void PrintTo(const NoCharacterCase& c, std::ostream* out)
{
    *out << c.name;
}

class BytesThatAreNoCharacter : public testing::TestWithParam<NoCharacterCase> {};

// They are dropped, and nothing after them: the centre is 1 2 3.
TEST_P(BytesThatAreNoCharacter, AreDroppedAndTheDigitsAfterThemKept)
{
    const NoCharacterCase& c = GetParam();
    PtySession session({.arguments = {program}, .environment = environmentFor(c.locale)});
    std::vector<std::string> answers = laterAnswers;
    answers.insert(answers.begin(), "1 " + c.bytes + "2 3\r");
    ASSERT_TRUE(typeEach(session, answers)) << session.screen();
    ASSERT_TRUE(session.waitFor(convertWithIconv(utf8(u8"Площадь поверхности =50.2655"), c.codeset, "UTF-8")))
        << session.screen();
    ASSERT_TRUE(session.waitForRawMode());
    session.type("\r");
    EXPECT_EQ(ending(session.waitForExit()), "13");
    const std::string report = convertWithIconv(utf8(u8"Сфера с координатами центра \t1 2 3\r\n"), c.codeset, "UTF-8");
    EXPECT_NE(session.screen().find(report), std::string::npos) << session.screen();
    EXPECT_TRUE(sameMode(session.mode(), session.initialMode()));
}

INSTANTIATE_TEST_SUITE_P(
    EditorLauncher, BytesThatAreNoCharacter,
    testing::Values(NoCharacterCase{"UTF-8 six-byte form", "ru_RU.UTF-8", "UTF-8", "\xfc\x84\x80\x80\x80\x80"},
                    NoCharacterCase{"UTF-8 six-byte form from FD", "ru_RU.UTF-8", "UTF-8", "\xfd\xbf\xbf\xbf\xbf\xbf"},
                    NoCharacterCase{"UTF-8 five-byte form", "ru_RU.UTF-8", "UTF-8", "\xf8\x88\x80\x80\x80"},
                    NoCharacterCase{"UTF-8 above U+10FFFF", "ru_RU.UTF-8", "UTF-8", "\xf4\x90\x80\x80"},
                    NoCharacterCase{"UTF-8 four-byte form from F7", "ru_RU.UTF-8", "UTF-8", "\xf7\xbf\xbf\xbf"},
                    NoCharacterCase{"UTF-8 surrogate", "ru_RU.UTF-8", "UTF-8", "\xed\xa0\x80"},
                    NoCharacterCase{"GB18030 lone lead byte 81", "zh_CN.GB18030", "GB18030", "\x81"},
                    NoCharacterCase{"GB18030 lone lead byte BF", "zh_CN.GB18030", "GB18030", "\xbf"},
                    NoCharacterCase{"GB18030 lead byte and second of four", "zh_CN.GB18030", "GB18030", "\x81\x30"}),
    [](const auto& row) { return testNameOf(row.param.name); });

struct DescriptorCase {
    const char* name;
    const char* startLimit;  // RLIMIT_NOFILE as the program starts
    rlim_t loweredTo;        // while the first answer is edited, if not 0
};

void PrintTo(const DescriptorCase& c, std::ostream* out)
{
    *out << c.name;
}

class FewDescriptors : public testing::TestWithParam<DescriptorCase> {};

// Started with four, the editor has what it needs and keeps none of them;
// with the limit lowered to three (prlimit --pid) not even /dev/tty can be
// opened: the key is read from the terminal on standard input.
TEST_P(FewDescriptors, TheAnswersAreEditedAndTheKeyWaitStillHasTheTerminal)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitizers' runtime wants descriptors of its own (its checks fail with four)";
#endif
    const DescriptorCase& c = GetParam();
    if (underQemu && c.loweredTo != 0) {
        GTEST_SKIP() << "qemu-user 7.2 answers tcgetsid() (TIOCGSID) with a number that is no session, so the "
                        "terminal on standard input cannot be told for the session's own";
    }
    JobSession shell({"--max-descriptors", c.startLimit},
                     {.arguments = {program}, .environment = environmentFor("ru_RU.UTF-8")});
    ASSERT_EQ(shell.nextReport(), "started");
    PtySession& session = shell.session();
    const pid_t job = firstChildOf(session.pid());
    ASSERT_TRUE(session.waitForRead(job));
    EXPECT_EQ(session.mode().c_lflag & ICANON, 0U);
    if (c.loweredTo != 0) {
        const rlimit lowered{c.loweredTo, c.loweredTo};
        ASSERT_EQ(prlimit(job, RLIMIT_NOFILE, &lowered, nullptr), 0);
    }
    std::vector<std::string> answers = laterAnswers;
    answers.insert(answers.begin(), "1 2 3\r");
    ASSERT_TRUE(typeEach(session, answers, job));
    ASSERT_TRUE(waitForKeyWait(session));
    session.type("x");
    EXPECT_EQ(shell.nextReport(), "exited " + std::to_string('x'));
    EXPECT_TRUE(sameMode(session.mode(), session.initialMode()));
    EXPECT_EQ(session.unreadInput(), 0);
}

INSTANTIATE_TEST_SUITE_P(EditorLauncher, FewDescriptors,
                         testing::Values(DescriptorCase{"four", "4", 0},
                                         DescriptorCase{"four, lowered to three", "4", 3}),
                         [](const auto& row) { return testNameOf(row.param.name); });

struct ReaderCase {
    const char* name;
    const char* term;
    bool libeditHidden;
};

void PrintTo(const ReaderCase& c, std::ostream* out)
{
    *out << c.name;
}

class TheUsersNonCanonicalMode : public testing::TestWithParam<ReaderCase> {};

// `stty -icanon min 0 time 0`: a read hands over whatever has come, nothing
// at all if nothing has; each answer is still waited for, and the run is as
// typed.
TEST_P(TheUsersNonCanonicalMode, StillWaitsForEachAnswer)
{
    const ReaderCase& c = GetParam();
    std::vector<std::string> environment = environmentFor("ru_RU.UTF-8", c.term);
    if (c.libeditHidden) {
        environment.push_back(std::string("LD_AUDIT=") + HIDE_LIBEDIT);
    }
    PtySession session({.arguments = {program}, .environment = environment}, [](termios& m) {
        m.c_lflag &= ~static_cast<tcflag_t>(ICANON);
        m.c_cc[VMIN] = 0;
        m.c_cc[VTIME] = 0;
    });
    const std::string centre = utf8(u8"Введите координаты центра \t");
    const std::string radius = utf8(u8"Введите радиус \t");
    ASSERT_TRUE(session.waitFor(centre)) << session.screen();
    for (const auto& [answer, next] :
         {std::pair{"1 2 3\r", radius}, std::pair{"1\r", centre}, std::pair{"4 5 6\r", radius},
          std::pair{"2\r", utf8(u8"Площадь поверхности =50.2655")}}) {
        // A read that did not wait would have run the dialogue on by now.
        EXPECT_FALSE(session.waitFor(next, 100ms)) << session.screen();
        session.type(answer);
        ASSERT_TRUE(session.waitFor(next)) << session.screen();
    }
    ASSERT_TRUE(session.waitForRawMode());
    session.type("\r");
    EXPECT_EQ(ending(session.waitForExit()), "13");
    const Screen shown = render(session.screen(), 24, 80);
    EXPECT_EQ(shown.rows, sampleScreenRows()) << describe(shown);
    EXPECT_TRUE(sameMode(session.mode(), session.initialMode()));
}

// The end of input is then the hang-up, SIGHUP ignored (nohup): the
// dialogue runs on to its end without a terminal.
TEST_P(TheUsersNonCanonicalMode, EndsAtAHangUp)
{
    const ReaderCase& c = GetParam();
    std::vector<std::string> environment = environmentFor("ru_RU.UTF-8", c.term);
    if (c.libeditHidden) {
        environment.push_back(std::string("LD_AUDIT=") + HIDE_LIBEDIT);
    }
    PtySession session({.arguments = {program}, .environment = environment, .ignoreHangup = true}, [](termios& m) {
        m.c_lflag &= ~static_cast<tcflag_t>(ICANON);
        m.c_cc[VMIN] = 0;
        m.c_cc[VTIME] = 0;
    });
    ASSERT_TRUE(session.waitFor(utf8(u8"Введите координаты центра \t"))) << session.screen();
    ASSERT_TRUE(session.waitForRead()) << session.screen();
    session.hangUp();
    EXPECT_EQ(ending(session.waitForExit(2s)), "255");
}

INSTANTIATE_TEST_SUITE_P(EditorLauncher, TheUsersNonCanonicalMode,
                         testing::Values(ReaderCase{"TERM dumb", "dumb", false},
                                         ReaderCase{"without libedit", "xterm", true},
                                         ReaderCase{"with the editor", "xterm", false}),
                         [](const auto& row) { return testNameOf(row.param.name); });

struct NulCase {
    const char* name;
    const char* term;
    bool libeditHidden;
    std::string typed;           // the first answer
    const char* stty = nullptr;  // the user's settings, if any, made first
};

void PrintTo(const NulCase& c, std::ostream* out)
{
    *out << c.name;
}

class ATypedNul : public testing::TestWithParam<NulCase> {};

// Ctrl+@ (or Ctrl+Space) sends a NUL, which no number holds: the editor and
// the terminal's own line input alike drop it (the editor even one put in
// literally, with Ctrl+V), and the centre is 1 2 3.
TEST_P(ATypedNul, IsDroppedByEitherReader)
{
    const NulCase& c = GetParam();
    std::vector<std::string> environment = environmentFor("ru_RU.UTF-8", c.term);
    if (c.libeditHidden) {
        environment.push_back(std::string("LD_AUDIT=") + HIDE_LIBEDIT);
    }
    const std::string sphere = program;
    PtySession session({.arguments = c.stty == nullptr
                                         ? std::vector<std::string>{sphere}
                                         : std::vector<std::string>{"/bin/sh", "-c",
                                                                    std::string("stty ") + c.stty + "; exec " + sphere},
                        .environment = environment});
    std::vector<std::string> answers = laterAnswers;
    answers.insert(answers.begin(), c.typed);
    ASSERT_TRUE(typeEach(session, answers)) << session.screen();
    ASSERT_TRUE(waitForKeyWait(session)) << session.screen();
    session.type("\r");
    EXPECT_EQ(ending(session.waitForExit()), "13");
    EXPECT_NE(session.screen().find(utf8(u8"Сфера с координатами центра \t1 2 3\r\n")), std::string::npos)
        << session.screen();
}

const std::string nulAfterOne("1\0 2 3\r", 7);
const std::string literalNul("1\x16\0 2 3\r", 8);

INSTANTIATE_TEST_SUITE_P(EditorLauncher, ATypedNul,
                         testing::Values(NulCase{"the editor", "xterm", false, nulAfterOne},
                                         NulCase{"without libedit", "xterm", true, nulAfterOne},
                                         NulCase{"TERM dumb", "dumb", false, nulAfterOne},
                                         NulCase{"the editor, put in literally", "xterm", false, literalNul},
                                         // Linux marks an undefined key with NUL, a typed NUL's code.
                                         NulCase{"the editor, intr undef", "xterm", false, nulAfterOne, "intr undef"}),
                         [](const auto& row) { return testNameOf(row.param.name); });

struct StackCase {
    const char* name;
    const char* limitKiB;         // ulimit -s as the program starts
    bool libeditHidden;           // the loader does not find it
    std::size_t environmentSize;  // bytes of one more variable, if not 0
    bool edited;                  // the first answer read through the editor
};

void PrintTo(const StackCase& c, std::ostream* out)
{
    *out << c.name;
}

class ASmallStack : public testing::TestWithParam<StackCase> {};

// The editor's set-up (libtinfo reading the terminal's description) needs
// some 104 KiB of stack: under the limit the program asks for, the
// terminal's own line input reads every answer, and the run is as typed.
// At the limit, with the environment near as large as the kernel lets it
// be (a quarter of the limit, but never less than 128 KiB), the editor still
// has room.
TEST_P(ASmallStack, LeavesTheAnswersToTheTerminalsOwnLineInput)
{
    const StackCase& c = GetParam();
    if (underQemu) {
        GTEST_SKIP() << "qemu-user gives the program a stack of its own, not bounded by the limit";
    }
    std::vector<std::string> environment = environmentFor("ru_RU.UTF-8");
    if (c.libeditHidden) {
        environment.push_back(std::string("LD_AUDIT=") + HIDE_LIBEDIT);
    }
    if (c.environmentSize != 0) {
        environment.push_back("FILLER=" + std::string(c.environmentSize, 'x'));
    }
    PtySession session({.arguments = {"/bin/sh", "-c", R"(ulimit -s "$1" && exec "$0")", program, c.limitKiB},
                        .environment = environment});
    ASSERT_TRUE(session.waitForRead()) << session.screen();
    EXPECT_EQ((session.mode().c_lflag & ICANON) == 0, c.edited);
    std::vector<std::string> answers = laterAnswers;
    answers.insert(answers.begin(), "1 2 3\r");
    ASSERT_TRUE(typeEach(session, answers)) << session.screen();
    ASSERT_TRUE(waitForKeyWait(session)) << session.screen();
    session.type("\r");
    EXPECT_EQ(ending(session.waitForExit()), "13");
    const Screen shown = render(session.screen(), 24, 80);
    EXPECT_EQ(shown.rows, sampleScreenRows()) << describe(shown);
    EXPECT_TRUE(sameMode(session.mode(), session.initialMode()));
}

INSTANTIATE_TEST_SUITE_P(EditorLauncher, ASmallStack,
                         testing::Values(StackCase{"64 KiB", "64", false, 0, false},
                                         StackCase{"64 KiB, without libedit", "64", true, 0, false},
                                         StackCase{"16 KiB, without libedit", "16", true, 0, false},
                                         StackCase{"just under the limit asked for", "255", false, 0, false},
                                         StackCase{"the limit asked for, half of it environment", "256", false,
                                                   std::size_t{126} * 1024, true}),
                         [](const auto& row) { return testNameOf(row.param.name); });

}  // namespace
