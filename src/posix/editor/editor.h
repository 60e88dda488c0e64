#pragma once

// One answer at a time read through libedit, with the program's own
// bindings, history, reading of the keys and signals; the terminal held
// (posix/terminal.h) while libedit starts and while each line is read.

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "posix/terminal.h"
#include "posix/editor/editor_output.h"
#include "posix/editor/libedit.h"
#include "posix/editor/typed_keys.h"

// A line as the terminal shows it: its text, the index of the character
// the cursor is before, the width it was drawn at.
struct ShownLine {
    std::wstring text;
    std::size_t cursor;
    std::size_t columns;
};

class Editor {
public:
    Editor() = default;
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;
    ~Editor();

    // False if libedit is missing or cannot work this terminal.
    bool open();

    // One line, its line break included, read after `text` (code page 866),
    // what the program wrote since its last line break, which the prompt
    // draws again; false at the end of input.
    bool editLine(std::string& line, const std::string& text);

    // For libedit's callbacks, which are given only the EditLine.
    // The prompt to draw; libedit asks for it on every redraw.
    char* prompt() { return prompt_.data(); }
    // The cells the prompt took as last drawn.
    [[nodiscard]] std::size_t promptWidth() const { return promptCells_.size(); }
    // The window is now `width` columns wide: the prompt is drawn at it.
    void fitPrompt(std::size_t width);
    // The cursor's column as the terminal tells it, where its terminal type
    // says it answers the question; the keys typed meanwhile are kept for
    // takeTypedAhead().
    std::optional<std::size_t> cursorColumn();
    bool takeTypedAhead(char& byte);
    // Whether the terminal was last seen to lay its rows out again at a new
    // width (none seen yet: it keeps them).
    [[nodiscard]] bool reflows() const { return reflows_; }
    void noteReflow(bool reflows) { reflows_ = reflows; }
    // While drawing is held, libedit's drawing reaches no terminal, and the
    // terminal shows the line held.
    [[nodiscard]] bool drawingHeld() const { return heldLine_.has_value(); }
    void holdDrawing(ShownLine shown);
    // A resize came while drawing is held.
    void noteResize() { lastResize_ = std::chrono::steady_clock::now(); }
    // How long the held line may wait before it is drawn again: until the
    // resizes pause, or drawing has been held a while (each redraw costs as
    // much as the line is long).
    [[nodiscard]] std::chrono::milliseconds redrawDelay() const;
    ShownLine releaseDrawing();
    // Whether libedit drew anything while drawing was last held.
    [[nodiscard]] bool drewWhileHeld() const { return silenced_ > 0; }
    // The line as libedit holds it, in wide characters; none if this
    // libedit lacks el_wline.
    const LineInfoW* wideLine();
    // The keys typed on their way to libedit.
    TypedKeys& input() { return input_; }
    // libedit's drawing on its way to the terminal.
    EditorOutput& output() { return output_; }
    std::FILE* drawing() { return drawing_.get(); }
    // Bytes typed that are decoded again before the next: those after the
    // first of a character that broke off.
    std::string& toDecodeAgain() { return toDecodeAgain_; }
    // The terminal, held while the line is read.
    TerminalHold& terminal() { return *terminal_; }
    // Once a line, as libedit has set its mode: the editor's mode made of
    // it and set, the one a continue sets again.
    void setEditorMode();

private:
    bool startLibedit();
    bool startHistory();
    void bindKeys();
    void remember(std::string line);

    struct CloseFile {
        void operator()(std::FILE* file) const;
    };
    using File = std::unique_ptr<std::FILE, CloseFile>;

    Libedit lib_{};
    File silence_;
    EditorOutput output_;
    File drawing_;              // to output_
    std::size_t silenced_ = 0;  // bytes libedit wrote to it
    EditLine* editLine_ = nullptr;
    History* history_ = nullptr;
    TerminalHold* terminal_ = nullptr;  // while a line is read
    bool editorModeSet_ = false;        // for the line read
    std::string text_;                  // the program's text the line is read after
    std::string promptCells_;           // its cells at the width last drawn at
    std::string prompt_;                // that draws them
    TypedKeys input_;
    std::string toDecodeAgain_;
    std::optional<bool> answersCursorQuery_;  // not known until asked
    bool reflows_ = false;
    std::optional<ShownLine> heldLine_;
    std::chrono::steady_clock::time_point heldSince_;
    std::chrono::steady_clock::time_point lastResize_;
    std::string typedAhead_;  // typed while an answer was awaited
    std::size_t typedAheadFirst_ = 0;
};
