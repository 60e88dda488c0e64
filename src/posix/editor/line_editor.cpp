#include "posix/editor/line_editor.h"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <streambuf>
#include <string>
#include <unistd.h>

#include "posix/terminal.h"
#include "posix/terminal_writer.h"
#include "posix/editor/editor.h"
#include "posix/editor/editor_prompt.h"
#include "posix/editor/editor_window.h"
#include "posix/editor/plain_input.h"

namespace {

// Whether libedit can decode `text` in the chosen character set; if it
// cannot, it must not be given it.
bool decodes(const std::string& text)
{
    return std::mbstowcs(nullptr, text.c_str(), 0) != static_cast<std::size_t>(-1);
}

// The editor changes the terminal's mode, which only the terminal's
// foreground job may do; in the background the line is read plainly, and
// the terminal stops the program until it is brought to the foreground.
bool inputInForeground()
{
    return inForeground(STDIN_FILENO);
}

// Sits under std::cin while it lives; each line it hands on is one read
// through the editor, or plainly where the editor cannot be had.
class EditedInput final : public std::streambuf {
public:
    EditedInput() : previous_(std::cin.rdbuf(this))
    {
        // The row the cursor stands on is the prompt of each answer.
        keepTextSinceLineBreak();
    }
    EditedInput(const EditedInput&) = delete;
    EditedInput& operator=(const EditedInput&) = delete;

    ~EditedInput() override { std::cin.rdbuf(previous_); }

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
        // Taken, as the line break typed will put the cursor at the start
        // of a row. Its prompt at another width has the same characters.
        const std::string text = takeTextSinceLineBreak();
        return editable() && decodes(promptFor(promptCells(text, 0))) ? editor_.editLine(line_, text)
                                                                      : readPlainly(line_);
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

bool prepareLineEditing()
{
    if (!editingMakesSense()) {
        return false;
    }
    static EditedInput input;
    return true;
}
