#include "line_editor.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cwchar>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <histedit.h>
#include <iostream>
#include <memory>
#include <streambuf>
#include <string>
#include <string_view>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "editing_mode.h"
#include "editor_input.h"
#include "posix_call.h"
#include "signals_held_back.h"
#include "terminal_charset.h"

namespace {

// libedit's functions, looked up in the library loaded at run time: linking
// it would cost every run, piped ones too, four more libraries at start-up.
struct Libedit {
    decltype(&el_init) init;
    decltype(&el_end) end;
    decltype(&el_gets) gets;
    decltype(&el_set) set;
    decltype(&el_get) get;
    decltype(&el_resize) resize;
    decltype(&el_line) line;
    decltype(&el_cursor) cursor;
    decltype(&el_deletestr) deleteString;
    decltype(&history_init) historyInit;
    decltype(&history_end) historyEnd;
    decltype(&::history) historyOf;
};

template <class Function>
bool lookUp(void* library, const char* name, Function& function)
{
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): dlsym hands functions over as void*
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

bool load(Libedit& lib)
{
    // Its functions are bound on their first call, as for a program linked
    // with it: binding them all at once costs more than the whole dialogue.
    void* library = dlopen("libedit.so.2", RTLD_LAZY | RTLD_LOCAL);
    return library != nullptr && lookUp(library, "el_init", lib.init) && lookUp(library, "el_end", lib.end) &&
           lookUp(library, "el_gets", lib.gets) && lookUp(library, "el_set", lib.set) &&
           lookUp(library, "el_get", lib.get) && lookUp(library, "el_resize", lib.resize) &&
           lookUp(library, "el_line", lib.line) && lookUp(library, "el_cursor", lib.cursor) &&
           lookUp(library, "el_deletestr", lib.deleteString) && lookUp(library, "history_init", lib.historyInit) &&
           lookUp(library, "history_end", lib.historyEnd) && lookUp(library, "history", lib.historyOf);
}

// The functions of the open editor, for libedit's callbacks, which get only
// the EditLine.
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): the callbacks have no other way to them
const Libedit* boundLibedit = nullptr;

// The signals and the mode while a line is read, for the reading of a
// character.
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): libedit's callback has no other way to it
EditingMode* editingMode = nullptr;

// What the program has written since the last line break, as code page 866.
// Points into the editor's input while it is in use; a piped run has no
// static object to build or destroy here.
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): the output routines reach the editor through it
std::string* lineSoFar = nullptr;

// Marks in a prompt the characters libedit writes as they are and does not
// count as columns.
constexpr char literalMark = '\1';

// libedit asks the editor (its client data) for the prompt.
extern "C" char* promptOf(EditLine* editor);

// The cells of the screen row the cursor stands on after `text` was written
// from the start of a row `width` columns wide (0: unknown, no wrapping),
// the cursor's own cell excluded. Tabs are spaces here: libedit's cursor
// arithmetic knows them only as columns.
std::string rowBeforeCursor(std::string_view text, std::size_t width)
{
    std::string row;
    bool wrapPending = false;  // the last column is written, the cursor waits on it
    for (const char c : text) {
        if (c == '\t') {
            std::size_t stop = (row.size() / 8 + 1) * 8;
            if (width > 0 && stop > width - 1) {
                stop = width - 1;  // a tab never wraps
            }
            if (!wrapPending && stop > row.size()) {
                row.append(stop - row.size(), ' ');
            }
            continue;
        }
        if (wrapPending) {
            row.clear();
        }
        row += c;
        wrapPending = width > 0 && row.size() == width;
    }
    return row;
}

std::size_t terminalWidth()
{
    winsize size{};
    return ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

// libedit keeps two buffers of rows × columns characters for the screen and
// clears them whenever the size changes: a window that claims 10000 × 10000
// would cost it 700 MB. No screen is larger than this.
constexpr unsigned short mostRows = 1000;
constexpr unsigned short mostColumns = 4000;

// The window's size; 0 × 0 if it cannot be told.
winsize windowSize()
{
    winsize size{};
    ioctl(STDIN_FILENO, TIOCGWINSZ, &size);
    return size;
}

// Whether the window is no larger than any screen. libedit takes the size
// itself as each line starts, so a line is edited only in such a window.
bool windowFits()
{
    const winsize size = windowSize();
    return size.ws_row <= mostRows && size.ws_col <= mostColumns;
}

// The window's new size for the editor, no larger than any screen.
void tellWindowSize(const Libedit& lib, EditLine* editor)
{
    if (windowFits()) {
        lib.resize(editor);
        return;
    }
    const winsize size = windowSize();
    const auto rows = std::to_string(std::min(size.ws_row, mostRows));
    const auto columns = std::to_string(std::min(size.ws_col, mostColumns));
    lib.set(editor, EL_SETTC, "li", rows.c_str(), nullptr);
    lib.set(editor, EL_SETTC, "co", columns.c_str(), nullptr);
}

// The cells before the cursor once the window is `width` columns wide
// (0: unknown), as a terminal keeps them: the cells past the new right edge
// are gone and the cursor stops in the last column; a wider window keeps
// the row as it was drawn.
void fitRow(std::string& row, std::size_t width)
{
    if (width > 0 && row.size() >= width) {
        row.resize(width - 1);
    }
}

// libedit draws its prompt from the start of the row, where it believes the
// cursor to be: a carriage return first makes that so, and the prompt is the
// row already there (code page 866), drawn again in place.
std::string promptFor(const std::string& row)
{
    if (row.empty()) {
        return {};
    }
    std::string text = {literalMark, '\r', literalMark};
    const auto& encoding = terminalOutputEncoding();
    for (const char c : row) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            text += c;
        } else {
            text.append(encoding[byte - 0x80U].bytes.data(), encoding[byte - 0x80U].size);
        }
    }
    return text;
}

// Whether libedit can decode `text` in the chosen character set; if it
// cannot, it must not be given it.
bool decodes(const std::string& text)
{
    return std::mbstowcs(nullptr, text.c_str(), 0) != static_cast<std::size_t>(-1);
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

sigset_t windowSizeSignal()
{
    sigset_t winch;
    sigemptyset(&winch);
    sigaddset(&winch, SIGWINCH);
    return winch;
}

// Whether the window's size changed since last asked; the signal that says
// so is held back while a line is read, and taken here.
bool windowResized()
{
    sigset_t pending;
    if (sigpending(&pending) != 0 || sigismember(&pending, SIGWINCH) != 1) {
        return false;
    }
    const sigset_t winch = windowSizeSignal();
    const timespec now{};
    return sigtimedwait(&winch, nullptr, &now) == SIGWINCH;
}

// The keys typed on their way to the editor's libedit.
EditorInput& inputOf(EditLine* editor);

// The editor's prompt made to stand for its row in a window now `width`
// columns wide.
void fitPrompt(EditLine* editor, std::size_t width);

// libedit's reading of one character, with a change of the window's size
// taken between two keys: libedit's own signal handler takes it at once and
// leaves the cursor where the old width had it, and the next key typed is
// then drawn past the end of its buffers (a crash). Here the line is drawn
// anew at the new width before the key is handled.
extern "C" int readCharacter(EditLine* editor, wchar_t* character)
{
    if (windowResized()) {
        tellWindowSize(*boundLibedit, editor);
        fitPrompt(editor, terminalWidth());
        boundLibedit->set(editor, EL_REFRESH);
    }
    EditorInput& input = inputOf(editor);
    std::mbstate_t state{};
    bool begun = false;  // bytes of a character have come
    for (;;) {
        if (TerminalSignals::continuedInForeground()) {
            // Continued after a stop: the line is drawn again.
            boundLibedit->set(editor, EL_REFRESH);
        }
        char byte = 0;
        if (!takeForEditor(input, byte)) {
            const ssize_t got = editingMode->readByte(byte);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                *character = L'\0';
                return got == 0 ? 0 : -1;
            }
            feedTyped(input, static_cast<unsigned char>(byte));
            continue;
        }
        std::size_t size = std::mbrtowc(character, &byte, 1, &state);
        if (size == static_cast<std::size_t>(-1) && begun) {
            // The byte cannot go on the character begun: that one is
            // dropped, and this byte starts the next.
            state = {};
            size = std::mbrtowc(character, &byte, 1, &state);
        }
        begun = size == static_cast<std::size_t>(-2);
        if (begun) {
            continue;  // more bytes of one character follow
        }
        if (size == static_cast<std::size_t>(-1)) {
            state = {};  // a byte that starts no character is dropped
            continue;
        }
        return 1;
    }
}

// libedit's redraw by inserting and deleting characters garbles an answer
// that wraps (it clears the next row, then redraws only part of it); without
// these capabilities it writes the changed cells over, which is always right.
constexpr std::array<std::array<char, 3>, 8> insertAndDelete = {
    {{"IC"}, {"ic"}, {"im"}, {"ei"}, {"DC"}, {"dc"}, {"dm"}, {"ed"}}};

struct CloseFile {
    void operator()(std::FILE* file) const
    {
        // NOLINTNEXTLINE(cppcoreguidelines-owning-memory): the unique_ptr this deletes for owns the stream
        std::fclose(file);
    }
};

class Editor {
public:
    // False if libedit is missing or cannot work this terminal.
    bool open()
    {
        // libedit decodes the prompt and the typing by LC_CTYPE, in the
        // character set the texts are written in.
        if (!load(lib_) || !selectTerminalCharsetForCtype()) {
            return false;
        }
        // libedit tells of a terminal type it does not know on this stream.
        silence_ = File{std::fopen("/dev/null", "w")};
        if (silence_ == nullptr) {
            return false;
        }
        {
            // libedit puts its own idea of the user's mode on the terminal
            // at once; the user's own is saved before and put back after.
            const EditingMode mode{STDIN_FILENO};
            if (!mode.owned()) {
                return false;
            }
            editor_ = lib_.init("sphere", stdin, stdout, silence_.get());
        }
        // Without the cursor-up capability (an unknown terminal type makes
        // libedit take the dumb terminal's) it cannot redraw a line that
        // wraps: the terminal's own line input does better.
        char* cursorUp = nullptr;
        if (editor_ == nullptr || lib_.get(editor_, EL_GETTC, "up", &cursorUp, nullptr) != 0 || cursorUp == nullptr ||
            *cursorUp == '\0') {
            return false;
        }
        history_ = lib_.historyInit();
        if (history_ == nullptr) {
            return false;
        }
        HistEvent event{};
        lib_.historyOf(history_, &event, H_SETSIZE, 100);
        lib_.historyOf(history_, &event, H_SETUNIQUE, 1);
        boundLibedit = &lib_;
        lib_.set(editor_, EL_CLIENTDATA, static_cast<void*>(this));
        lib_.set(editor_, EL_EDITOR, "emacs");
        // The program's own handlers take the signals: libedit's would put
        // its own idea of the user's mode back, only once per line, and end
        // or stop the whole process group.
        lib_.set(editor_, EL_SIGNAL, 0);
        lib_.set(editor_, EL_GETCFN, readCharacter);
        lib_.set(editor_, EL_PROMPT_ESC, promptOf, literalMark);
        lib_.set(editor_, EL_HIST, lib_.historyOf, history_);
        lib_.set(editor_, EL_ADDFN, "sphere-end-or-delete", "End of input, or delete a character", endOrDelete);
        for (const auto& capability : insertAndDelete) {
            lib_.set(editor_, EL_SETTC, capability.data(), "", nullptr);
        }
        for (const auto& [keys, function] : editorBindings) {
            lib_.set(editor_, EL_BIND, keys.data(), function.data(), nullptr);
        }
        return true;
    }

    Editor() = default;
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    ~Editor()
    {
        if (history_ != nullptr) {
            lib_.historyEnd(history_);
        }
        if (editor_ != nullptr) {
            // The terminal has the user's mode; el_end would set its own
            // copy of it again, dropping input, and from the background
            // stop the program or change a terminal it does not own.
            lib_.set(editor_, EL_EDITMODE, 0);
            lib_.end(editor_);
        }
    }

    // One line, its line break included, read after `row` (the cells before
    // the cursor, code page 866), which `prompt` draws; false at the end of
    // input.
    bool read(std::string& line, const std::string& row, const std::string& prompt)
    {
        int count = 0;
        const char* text = nullptr;
        row_ = row;
        prompt_ = prompt;
        {
            const SignalsHeldBack heldBack{windowSizeSignal()};
            // libedit takes the window's size itself as the line starts.
            static_cast<void>(windowResized());
            // Ends with the user's mode put back.
            EditingMode mode{STDIN_FILENO};
            editingMode = &mode;
            do {
                text = lib_.gets(editor_, &count);
            } while (text == nullptr && count < 0 && errno == EINTR);
            editingMode = nullptr;
        }
        row_.clear();
        prompt_.clear();
        if (text == nullptr || count <= 0) {
            return false;
        }
        line.assign(text, static_cast<std::size_t>(count));
        remember(line);
        return true;
    }

    // For libedit to draw; it asks through promptOf() on every redraw.
    char* prompt() { return prompt_.data(); }

    // The window is now `width` columns wide: the prompt is the row the
    // terminal has kept.
    void fitPrompt(std::size_t width)
    {
        const std::size_t before = row_.size();
        fitRow(row_, width);
        if (row_.size() != before) {
            prompt_ = promptFor(row_);
        }
    }

    // The keys typed on their way to libedit, for readCharacter().
    EditorInput& input() { return input_; }

private:
    void remember(std::string line)
    {
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
            line.pop_back();
        }
        if (line.find_first_not_of(" \t") != std::string::npos) {
            HistEvent event{};
            lib_.historyOf(history_, &event, H_ENTER, line.c_str());
        }
    }

    using File = std::unique_ptr<std::FILE, CloseFile>;

    Libedit lib_{};
    File silence_;
    EditLine* editor_ = nullptr;
    History* history_ = nullptr;
    std::string row_;     // the cells before the cursor as the line is read
    std::string prompt_;  // that draws them
    EditorInput input_;
};

EditorInput& inputOf(EditLine* editor)
{
    void* data = nullptr;
    boundLibedit->get(editor, EL_CLIENTDATA, &data);
    return static_cast<Editor*>(data)->input();
}

void fitPrompt(EditLine* editor, std::size_t width)
{
    void* data = nullptr;
    boundLibedit->get(editor, EL_CLIENTDATA, &data);
    static_cast<Editor*>(data)->fitPrompt(width);
}

extern "C" char* promptOf(EditLine* editor)
{
    void* data = nullptr;
    boundLibedit->get(editor, EL_CLIENTDATA, &data);
    return static_cast<Editor*>(data)->prompt();
}

// Bytes as the terminal's own line input hands them over.
bool readPlainly(std::string& line)
{
    line.resize(4096);
    const ssize_t got = retryOnInterrupt([&] { return ::read(STDIN_FILENO, line.data(), line.size()); });
    line.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return got > 0;
}

// The editor changes the terminal's mode, which only the terminal's
// foreground job may do; in the background the line is read plainly, and
// the terminal stops the program until it is brought to the foreground.
bool inputInForeground()
{
    return tcgetpgrp(STDIN_FILENO) == getpgrp();
}

// Sits under std::cin while it lives; each line it hands on is one read
// through the editor, or plainly where the editor cannot be had.
class EditedInput final : public std::streambuf {
public:
    EditedInput() : previous_(std::cin.rdbuf(this))
    {
        lineSoFar = &lineSoFar_;
        lineEditing = true;
    }
    EditedInput(const EditedInput&) = delete;
    EditedInput& operator=(const EditedInput&) = delete;

    ~EditedInput() override
    {
        lineEditing = false;
        lineSoFar = nullptr;
        std::cin.rdbuf(previous_);
    }

protected:
    int_type underflow() override
    {
        if (!readLine()) {
            return traits_type::eof();
        }
        setg(line_.data(), line_.data(), line_.data() + line_.size());
        return traits_type::to_int_type(line_.front());
    }

private:
    bool readLine()
    {
        // A row cut by a narrower window is a part of this one, and
        // decodes if this one does.
        const std::string row = rowBeforeCursor(lineSoFar_, terminalWidth());
        const std::string prompt = promptFor(row);
        const bool read = editable() && decodes(prompt) ? editor_.read(line_, row, prompt) : readPlainly(line_);
        // The line break typed has put the cursor at the start of a row.
        lineSoFar_.clear();
        return read;
    }

    // Opens the editor the first time it may be used: libedit changes the
    // terminal's mode as soon as it is opened.
    bool editable()
    {
        if (!inputInForeground() || !windowFits()) {
            return false;
        }
        if (!tried_) {
            tried_ = true;
            usable_ = editor_.open();
        }
        return usable_;
    }

    Editor editor_;
    bool tried_ = false;
    bool usable_ = false;
    std::string line_;
    std::string lineSoFar_;
    std::streambuf* previous_;
};

bool editingMakesSense()
{
    if (isatty(STDIN_FILENO) != 1 || isatty(STDOUT_FILENO) != 1) {
        return false;
    }
    const char* terminal = std::getenv("TERM");
    return terminal != nullptr && *terminal != '\0' && std::strcmp(terminal, "dumb") != 0;
}

}  // namespace

void prepareLineEditing()
{
    if (editingMakesSense()) {
        static EditedInput input;
    }
}

// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): the output routines test it on every write
bool lineEditing = false;

void noteEditedLine(const char* text, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (text[i] == '\n') {
            lineSoFar->clear();
        } else {
            *lineSoFar += text[i];
        }
    }
}
