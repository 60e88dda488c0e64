#include "posix/editor/editor.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cwchar>
#include <optional>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>
#include <utility>

#include "posix/terminal.h"
#include "posix/terminal_charset.h"
#include "posix/editor/editing_mode.h"
#include "posix/editor/editor_prompt.h"
#include "posix/editor/editor_window.h"

namespace {

// The functions of the open editor, for libedit's callbacks, which get only
// the EditLine; through them, the Editor (libedit's client data).
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): the callbacks have no other way to them
const Libedit* boundLibedit = nullptr;

Editor& editorOf(EditLine* editor)
{
    void* data = nullptr;
    boundLibedit->get(editor, EL_CLIENTDATA, &data);
    return *static_cast<Editor*>(data);
}

extern "C" char* promptOf(EditLine* editor)
{
    return editorOf(editor).prompt();
}

// Ctrl+D: end of input on an empty line, as the terminal has it; elsewhere
// the character under the cursor goes. libedit's own binding would write
// "^D" before ending.
extern "C" unsigned char endOrDelete(EditLine* editor, int /*key*/)
{
    const LineInfo* line = boundLibedit->line(editor);
    if (line->buffer == line->lastchar) {
        return CC_EOF;
    }
    if (line->cursor == line->lastchar) {
        return CC_ERROR;
    }
    boundLibedit->cursor(editor, 1);
    boundLibedit->deleteString(editor, 1);
    return CC_REFRESH;
}

// Where the cursor stands after the window's width changed from `before` to
// `after` columns, in rows below the prompt's. A terminal that keeps its
// rows as they were drawn (xterm, urxvt, st) has the cursor where libedit
// put it, its column cut at the new right edge; one that lays the rows a
// line wrapped onto out again at the new width (kitty, tmux, GNU screen,
// VTE) has it where the new width puts it, and may give its column one to
// the right (kitty 0.26, inside a line). Where the two differ, the terminal
// is asked for the cursor's column: any other than the kept one is a
// reflow. The kept one tells nothing where a reflow may give it too; then,
// or where no answer comes, the terminal is taken to do as it was last seen
// to.
std::size_t rowsBelowPrompt(Editor& self, const EditorRows& before, const EditorRows& after, std::size_t columns)
{
    if (before.cursor == after.cursor) {
        return before.cursor;
    }
    const std::size_t keptColumn = std::min(before.column, columns - 1);
    const bool reflowMayKeepIt = keptColumn == after.column || keptColumn == after.column + 1;
    if (const std::optional<std::size_t> column = self.cursorColumn()) {
        if (*column != keptColumn) {
            self.noteReflow(true);
            // Nor where the new width puts it: kitty 0.26 puts a cursor that
            // stood on one of the line's middle rows on its last row.
            if (*column != after.column && *column != after.column + 1) {
                return after.last;
            }
        } else if (!reflowMayKeepIt) {
            self.noteReflow(false);
        }
    }
    return self.reflows() ? after.cursor : before.cursor;
}

// EL_REFRESH draws the line again from where libedit then believes the
// cursor is: the start of the prompt's row, with nothing below. The cursor
// goes there first, up the rows it stands below the prompt's, and a line
// drawn on more than one row is cleared (a terminal type without the
// capability keeps what the new layout does not draw over); one row is
// drawn over in place.
void returnToPromptRow(Editor& self, EditLine* editor, const ShownLine& shown)
{
    int rowsShown = 0;
    std::FILE* out = nullptr;
    const std::size_t newColumns = terminalWidth();
    if (boundLibedit->get(editor, EL_GETTC, "li", &rowsShown, nullptr) != 0 ||
        boundLibedit->get(editor, EL_GETFP, 1, &out) != 0 || shown.columns == 0 || rowsShown <= 0 || out == nullptr ||
        newColumns == 0) {
        return;
    }
    const EditorRows before = editorRows(self.promptWidth(), shown.text, shown.cursor, shown.columns);
    const EditorRows after = editorRows(self.promptWidth(), shown.text, shown.cursor, newColumns);
    if (before.last == 0 && after.last == 0) {
        return;
    }
    // libedit keeps no more rows than the window has.
    const std::size_t up =
        std::min(rowsBelowPrompt(self, before, after, newColumns), static_cast<std::size_t>(rowsShown) - 1);
    for (std::size_t i = 0; i < up; ++i) {
        boundLibedit->set(editor, EL_ECHOTC, "up", nullptr);
    }
    // Cleared from the row's second cell down, then its first: a clear from
    // the screen's first cell is a clear of the screen to tmux, which keeps
    // the rows in its scrollback and shows them again in a wider window.
    std::fputc('\r', out);
    boundLibedit->set(editor, EL_ECHOTC, "nd", nullptr);
    boundLibedit->set(editor, EL_ECHOTC, "cd", nullptr);
    std::fputc('\r', out);
    boundLibedit->set(editor, EL_ECHOTC, "ce", nullptr);
}

// glibc decodes forms of up to six bytes, to 0x7FFFFFFF, and libedit aborts
// on what lies above U+10FFFF; a surrogate is no character either.
bool isCharacter(wchar_t c)
{
    const auto code = std::char_traits<wchar_t>::to_int_type(c);
    return code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
}

// A resize has come: the line as the terminal shows it is kept, and until
// it is drawn anew libedit goes on at the old width, drawing nothing that
// reaches the terminal. Resizes that come with keys typed ahead are thus
// one redraw, made when the keys are handled; one that leaves the size as
// it was is none. The line is libedit's own wide one, not turned into
// bytes: the cost of a resize does not grow with the line's length.
void holdDrawing(Editor& self, EditLine* editor)
{
    int columns = 0;
    if (self.drawingHeld() || !windowSizeChanged(*boundLibedit, editor) ||
        boundLibedit->get(editor, EL_GETTC, "co", &columns, nullptr) != 0 || columns <= 0) {
        return;
    }
    const LineInfoW* line = self.wideLine();
    if (line == nullptr) {
        return;
    }
    ShownLine shown{};
    shown.text.assign(line->buffer, line->lastchar);
    shown.cursor = static_cast<std::size_t>(line->cursor - line->buffer);
    shown.columns = static_cast<std::size_t>(columns);
    self.holdDrawing(std::move(shown));
}

// The window's new size taken, and the line drawn anew at the new width,
// if a resize has come; where the size is back as it was and libedit drew
// nothing meanwhile, the terminal shows the line as libedit has it.
void redrawResized(Editor& self, EditLine* editor)
{
    if (!self.drawingHeld()) {
        return;
    }
    const ShownLine shown = self.releaseDrawing();
    if (!windowSizeChanged(*boundLibedit, editor) && !self.drewWhileHeld()) {
        return;
    }
    returnToPromptRow(self, editor, shown);
    tellWindowSize(*boundLibedit, editor);
    self.fitPrompt(terminalWidth());
    std::fflush(self.drawing());
    editorRedrawing(self.output(), terminalWidth());
    boundLibedit->set(editor, EL_REFRESH);
    std::fflush(self.drawing());
    editorRedrawing(self.output(), 0);
}

// One byte more of the character `begun`; true once `character` is whole.
// A byte that cannot go on the character begun drops its first byte, and
// the bytes after it are to be decoded anew (`replay`), whatever the
// character set (in GB18030 a digit may be the second byte of a four-byte
// form). A byte that starts no character is dropped, and so is what
// decodes to no character.
bool decode(char byte, std::mbstate_t& state, std::string& begun, std::string& replay, wchar_t& character)
{
    const std::size_t size = std::mbrtowc(&character, &byte, 1, &state);
    if (size == static_cast<std::size_t>(-2)) {
        begun += byte;
        return false;
    }
    if (size == static_cast<std::size_t>(-1)) {
        state = {};
        if (!begun.empty()) {
            replay.insert(0, begun.substr(1) + byte);
            begun.clear();
        }
        return false;
    }
    begun.clear();
    return isCharacter(character);
}

// Whether a byte typed waits to be read.
bool inputWaiting()
{
    pollfd ready{STDIN_FILENO, POLLIN, 0};
    return poll(&ready, 1, 0) > 0;
}

// Whether `byte` is the user's interrupt key (Ctrl+C unless stty says
// otherwise).
bool isInterruptKey(unsigned char byte)
{
    const termios& user = userMode();
    const cc_t key = user.c_cc[VINTR];
    return (user.c_lflag & ISIG) != 0 && key != _POSIX_VDISABLE && byte == key;
}

// The interrupt key, as the terminal's own line input has it: the line
// shown whole, the cursor at its end, the key echoed as the user's mode
// says (^C with echoctl), a line break for the shell's prompt, and the
// program ended by SIGINT (unless it is ignored, as it was when the program
// started).
void interrupt(Editor& self, EditLine* editor, unsigned char key)
{
    if (ignoredByParent(SIGINT)) {
        return;
    }
    std::FILE* out = nullptr;
    redrawResized(self, editor);
    if (boundLibedit->get(editor, EL_GETFP, 1, &out) == 0 && out != nullptr) {
        const LineInfo* line = boundLibedit->line(editor);
        boundLibedit->cursor(editor, static_cast<int>(line->lastchar - line->cursor));
        boundLibedit->set(editor, EL_REFRESH);
        std::fflush(out);  // the rest is the program's own, its line break a line feed
        const tcflag_t local = userMode().c_lflag;
        if ((local & ECHO) != 0) {
            const bool control = key < 0x20 || key == 0x7f;
            if (control && (local & ECHOCTL) != 0) {
                std::fputc('^', stdout);
                std::fputc(key == 0x7f ? '?' : key + 0x40, stdout);
            } else if (!control) {
                std::fputc(key, stdout);
            }
        }
        std::fputs("\r\n", stdout);
        std::fflush(stdout);
    }
    raise(SIGINT);
}

// A resize held until the keys typed ahead are handled; after a stop, the
// line drawn again.
void takeResizeAndContinue(Editor& self, EditLine* editor)
{
    if (self.terminal().resized()) {
        self.noteResize();
        holdDrawing(self, editor);
    }
    if (self.terminal().continuedInForeground()) {
        redrawResized(self, editor);
        boundLibedit->set(editor, EL_REFRESH);
    }
}

enum class Typed { byte, again, end, failed };

// The next byte typed, from those typed ahead or from the terminal: `again`
// if a signal came first or the line was drawn anew, `end` at the end of
// input.
Typed nextTypedByte(Editor& self, EditLine* editor, char& byte)
{
    if (self.takeTypedAhead(byte)) {
        return Typed::byte;
    }
    // The keys typed ahead handled, a held line is drawn once the resizes
    // have paused; keys typed meanwhile are handled as they come.
    std::optional<std::chrono::milliseconds> wait;
    if (self.drawingHeld() && !inputWaiting()) {
        wait = self.redrawDelay();
        if (wait->count() == 0 || !inForeground(STDIN_FILENO)) {
            redrawResized(self, editor);
            return Typed::again;  // some keys may have come as the terminal was asked
        }
    }
    // In the background only a read is stopped by the terminal (SIGTTIN),
    // so that the shell's `fg` finds the job stopped and continues it; the
    // wait for a key would go on unnoticed. In the foreground a stop, a
    // continue or a change of the window's size is taken as it comes.
    if (inForeground(STDIN_FILENO) && self.terminal().awaitByte(wait) <= 0) {
        return Typed::again;
    }
    const ssize_t got = self.terminal().readByte(byte);
    if (got < 0 && errno == EINTR) {
        return Typed::again;
    }
    if (got <= 0) {
        redrawResized(self, editor);
        return got == 0 ? Typed::end : Typed::failed;
    }
    return Typed::byte;
}

// The next byte typed taken: the interrupt key acted on, any other byte
// given to the key filter.
Typed takeTypedByte(Editor& self, EditLine* editor)
{
    char byte = 0;
    const Typed typed = nextTypedByte(self, editor, byte);
    if (typed == Typed::byte && isInterruptKey(static_cast<unsigned char>(byte))) {
        interrupt(self, editor, static_cast<unsigned char>(byte));
    } else if (typed == Typed::byte) {
        feedTyped(self.input(), static_cast<unsigned char>(byte));
    }
    return typed;
}

// libedit's reading of one character, with a change of the window's size
// taken between two keys: libedit's own signal handler takes it at once and
// leaves the cursor where the old width had it, and the next key typed is
// then drawn past the end of its buffers (a crash). Here the line is drawn
// anew at the new width before the next key is handled, and at once when
// the change comes while a key is awaited.
extern "C" int readCharacter(EditLine* editor, wchar_t* character)
{
    Editor& self = editorOf(editor);
    editorLineGoesOn(self.output());
    TypedKeys& input = self.input();
    // libedit has set its mode as the line began.
    self.setEditorMode();
    std::mbstate_t state{};
    std::string begun;  // the bytes of a character begun
    std::string& replay = self.toDecodeAgain();
    for (;;) {
        takeResizeAndContinue(self, editor);
        char byte = 0;
        if (!replay.empty()) {
            byte = replay.front();
            replay.erase(0, 1);
        } else if (!takeForEditor(input, byte)) {
            const Typed typed = takeTypedByte(self, editor);
            if (typed == Typed::end || typed == Typed::failed) {
                *character = L'\0';
                return typed == Typed::end ? 0 : -1;
            }
            continue;
        }
        if (decode(byte, state, begun, replay, *character)) {
            if (*character < L' ' || *character == L'\x7f') {
                // A key that may end the line, or start a sequence, finds it drawn.
                redrawResized(self, editor);
            }
            self.output().lineEnding = *character == L'\r' || *character == L'\n';
            return 1;
        }
    }
}

extern "C" ssize_t discardWritten(void* cookie, const char* /*bytes*/, std::size_t size)
{
    *static_cast<std::size_t*>(cookie) += size;
    return static_cast<ssize_t>(size);
}

// A stream that takes what is written and keeps nothing but its count, in
// `written`. It holds no descriptor, as /dev/null would: with few to spare
// (RLIMIT_NOFILE), the terminal's description (terminfo) and the key wait
// need them.
std::FILE* openSilence(std::size_t& written)
{
    const cookie_io_functions_t discard{.read = nullptr, .write = discardWritten, .seek = nullptr, .close = nullptr};
    return fopencookie(&written, "w", discard);
}

// libedit's redraw by inserting and deleting characters garbles an answer
// that wraps (it clears the next row, then redraws only part of it); without
// these capabilities it writes the changed cells over, which is always right.
constexpr std::array<std::array<char, 3>, 8> insertAndDelete = {
    {{"IC"}, {"ic"}, {"im"}, {"ei"}, {"DC"}, {"dc"}, {"dm"}, {"ed"}}};

// libedit's set-up reads the terminal's description through libtinfo, whose
// reading takes some 104 KiB of stack at x86-64 (a limit of 112 KiB was the
// least that ran): more than twice that is asked for, for other processors'
// frames and builds of the libraries, and for the environment and arguments,
// which the kernel lets take up to 128 KiB of a small limit.
constexpr rlim_t editorStack = rlim_t{256} * 1024;

bool stackHoldsEditor()
{
    rlimit stack{};
    return getrlimit(RLIMIT_STACK, &stack) == 0 && (stack.rlim_cur == RLIM_INFINITY || stack.rlim_cur >= editorStack);
}

}  // namespace

void Editor::CloseFile::operator()(std::FILE* file) const
{
    // NOLINTNEXTLINE(cppcoreguidelines-owning-memory): the unique_ptr this deletes for owns the stream
    std::fclose(file);
}

bool Editor::open()
{
    // libedit decodes the prompt and the typing by LC_CTYPE, in the
    // character set the texts are written in. Where the stack cannot hold
    // its set-up, the terminal's own line input does the reading.
    if (!stackHoldsEditor() || !loadLibedit(lib_) || !selectTerminalCharsetForCtype() || !startLibedit() ||
        !startHistory()) {
        return false;
    }
    bindKeys();
    return true;
}

// libedit started on this terminal, if it can redraw a line here.
bool Editor::startLibedit()
{
    // libedit tells of a terminal type it does not know on this stream.
    silence_ = File{openSilence(silenced_)};
    if (silence_ == nullptr) {
        return false;
    }
    {
        // libedit sets its own idea of the user's mode on the terminal at
        // once; the user's own is saved before and set again after.
        const TerminalHold terminal{STDIN_FILENO, TerminalHold::Resizes::ignored};
        if (!terminal.held()) {
            return false;
        }
        editLine_ = lib_.init("sphere", stdin, stdout, silence_.get());
    }
    // Without the cursor-up capability (an unknown terminal type makes
    // libedit take the dumb terminal's) it cannot redraw a line that wraps:
    // the terminal's own line input does better.
    char* cursorUp = nullptr;
    if (editLine_ == nullptr || lib_.get(editLine_, EL_GETTC, "up", &cursorUp, nullptr) != 0 || cursorUp == nullptr ||
        *cursorUp == '\0') {
        return false;
    }
    // A terminal that goes up by VT100's sequences goes down by its index.
    const std::string_view up = cursorUp;
    output_.terminal = STDOUT_FILENO;
    output_.downByIndex = up == "\x1b[A" || up == "\x1bM";
    int margins = 0;
    output_.wraps = lib_.get(editLine_, EL_GETTC, "am", &margins, nullptr) == 0 && margins != 0;
    drawing_ = File{openEditorOutput(output_)};
    return drawing_ != nullptr && lib_.set(editLine_, EL_SETFP, 1, drawing_.get()) == 0;
}

bool Editor::startHistory()
{
    history_ = lib_.historyInit();
    if (history_ == nullptr) {
        return false;
    }
    HistEvent event{};
    lib_.historyOf(history_, &event, H_SETSIZE, 100);
    lib_.historyOf(history_, &event, H_SETUNIQUE, 1);
    return true;
}

// The program's own callbacks, bindings and reading of the keys.
void Editor::bindKeys()
{
    boundLibedit = &lib_;
    lib_.set(editLine_, EL_CLIENTDATA, static_cast<void*>(this));
    lib_.set(editLine_, EL_EDITOR, "emacs");
    // The program's own handlers take the signals: libedit's would set its
    // own idea of the user's mode again, only once per line, and end or
    // stop the whole process group.
    lib_.set(editLine_, EL_SIGNAL, 0);
    lib_.set(editLine_, EL_GETCFN, readCharacter);
    lib_.set(editLine_, EL_PROMPT_ESC, promptOf, literalMark);
    lib_.set(editLine_, EL_HIST, lib_.historyOf, history_);
    lib_.set(editLine_, EL_ADDFN, "sphere-end-or-delete", "End of input, or delete a character", endOrDelete);
    for (const auto& capability : insertAndDelete) {
        lib_.set(editLine_, EL_SETTC, capability.data(), "", nullptr);
    }
    for (const auto& [keys, function] : editorBindings) {
        lib_.set(editLine_, EL_BIND, keys.data(), function.data(), nullptr);
    }
    // The editing keys as this terminal type sends them, beside the forms
    // terminals commonly send.
    for (const auto& key : terminalKeyCapabilities) {
        char* sent = nullptr;
        if (lib_.get(editLine_, EL_GETTC, key.capability.data(), &sent, nullptr) == 0 && sent != nullptr) {
            learnTerminalKey(input_, sent, key.given.data());
        }
    }
}

Editor::~Editor()
{
    if (history_ != nullptr) {
        lib_.historyEnd(history_);
    }
    if (editLine_ != nullptr) {
        // The terminal has the user's mode; el_end would set its own copy of
        // it again, dropping input, and from the background stop the
        // program or change a terminal it does not own.
        lib_.set(editLine_, EL_EDITMODE, 0);
        lib_.end(editLine_);
    }
}

bool Editor::editLine(std::string& line, const std::string& text)
{
    int count = 0;
    const char* read = nullptr;
    text_ = text;
    const std::size_t width = terminalWidth();
    fitPrompt(width);
    // libedit draws the prompt from its first row: the cursor goes there
    // from the last.
    for (std::size_t row = 0; width > 0 && !promptCells_.empty() && row < (promptCells_.size() - 1) / width; ++row) {
        lib_.set(editLine_, EL_ECHOTC, "up", nullptr);
    }
    {
        // Ends with the user's mode set again.
        TerminalHold terminal{STDIN_FILENO, TerminalHold::Resizes::watched};
        // libedit takes the window's size itself as the line starts.
        static_cast<void>(terminal.resized());
        terminal_ = &terminal;
        editorModeSet_ = false;
        do {
            read = lib_.gets(editLine_, &count);
        } while (read == nullptr && count < 0 && errno == EINTR);
        terminal_ = nullptr;
        if (drawingHeld()) {
            static_cast<void>(releaseDrawing());  // the line ended otherwise than by a key
        }
        editorLineRead(output_);
    }
    text_.clear();
    promptCells_.clear();
    prompt_.clear();
    if (read == nullptr || count <= 0) {
        return false;
    }
    line.assign(read, static_cast<std::size_t>(count));
    remember(line);
    return true;
}

void Editor::setEditorMode()
{
    if (editorModeSet_ || !terminal_->held()) {
        return;
    }
    const std::optional<termios> libedit = terminal_->modeNow();
    editorModeSet_ = libedit && terminal_->setProgramMode({editorModeOf, *libedit}, TCSANOW);
}

std::optional<std::size_t> Editor::cursorColumn()
{
    // Looked up when first needed: it costs half as much as reading an answer.
    if (!answersCursorQuery_) {
        answersCursorQuery_ = answersCursorQuery();
    }
    std::FILE* out = nullptr;
    if (!*answersCursorQuery_ || lib_.get(editLine_, EL_GETFP, 1, &out) != 0 || out == nullptr) {
        return std::nullopt;
    }
    std::fwrite(cursorQuery.data(), 1, cursorQuery.size(), out);
    std::fflush(out);
    const std::optional<std::size_t> column = readCursorReport(typedAhead_);
    // A terminal that does not answer once is not asked again: each question
    // would wait as long.
    answersCursorQuery_ = column.has_value();
    return column;
}

const LineInfoW* Editor::wideLine()
{
    return lookUpWideLine(lib_) ? lib_.wideLine(editLine_) : nullptr;
}

void Editor::holdDrawing(ShownLine shown)
{
    std::fflush(drawing_.get());
    silenced_ = 0;
    lib_.set(editLine_, EL_SETFP, 1, silence_.get());
    heldLine_ = std::move(shown);
    heldSince_ = std::chrono::steady_clock::now();
    lastResize_ = heldSince_;
}

std::chrono::milliseconds Editor::redrawDelay() const
{
    // Too short a pause for the eye; while a window's edge is dragged, a
    // redraw at least twice a second.
    constexpr std::chrono::milliseconds pause{20};
    constexpr std::chrono::milliseconds longest{500};
    const auto now = std::chrono::steady_clock::now();
    const auto due = std::min(lastResize_ + pause, heldSince_ + longest);
    return due <= now ? std::chrono::milliseconds{0} : std::chrono::ceil<std::chrono::milliseconds>(due - now);
}

ShownLine Editor::releaseDrawing()
{
    std::fflush(silence_.get());
    lib_.set(editLine_, EL_SETFP, 1, drawing_.get());
    ShownLine shown = std::move(*heldLine_);
    heldLine_.reset();
    return shown;
}

bool Editor::takeTypedAhead(char& byte)
{
    if (typedAheadFirst_ == typedAhead_.size()) {
        typedAhead_.clear();
        typedAheadFirst_ = 0;
        return false;
    }
    byte = typedAhead_[typedAheadFirst_];
    ++typedAheadFirst_;
    return true;
}

void Editor::fitPrompt(std::size_t width)
{
    promptCells_ = promptCells(text_, width);
    prompt_ = promptFor(promptCells_);
}

void Editor::remember(std::string line)
{
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.pop_back();
    }
    if (line.find_first_not_of(" \t") != std::string::npos) {
        HistEvent event{};
        lib_.historyOf(history_, &event, H_ENTER, line.c_str());
    }
}
