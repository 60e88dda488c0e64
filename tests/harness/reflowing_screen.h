#pragma once

// What a terminal that reflows its rows when the window's width changes
// (kitty, tmux, GNU screen, VTE) shows for the bytes a program sent it: the
// rows a line was wrapped onto by the right margin are one line, laid out
// again at the new width, the cursor keeping its place in that line. Only
// what a line editor sends is drawn: text (UTF-8, one column a character),
// CR, LF, BS, tab, index (ESC D), and the cursor movements and erasures of
// CSI A, B, C, D, G, H, J and K; other sequences change nothing. libvterm, which renders
// the other tests, does not reflow in the version Debian has.

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "rendered_screen.h"

// How a reflowing terminal answers the question for the cursor's place.
enum class CursorReports {
    asShown,
    // Kitty 0.26: one column to the right of the cursor after a reflow, until
    // the cursor next moves, unless the cursor is at its line's end; and a
    // cursor on one of the line's middle rows is put on its last.
    offByOneAfterReflow,
};

// Which rows a reflowing terminal shows after a reflow, and what a clear of
// the whole screen does.
enum class ReflowShows {
    // The last rows, or the first where all fit.
    lastRows,
    // tmux: the cursor on the row of the screen it was on, as far as the
    // scrollback lets; a clear from the screen's first cell to its end (ED 0
    // there) moves the rows shown into the scrollback, which a wider window
    // shows again.
    cursorOnItsRow,
};

class ReflowingScreen {
public:
    ReflowingScreen(int rows, int cols, CursorReports reports = CursorReports::asShown,
                    ReflowShows shows = ReflowShows::lastRows)
        : height_(rows), width_(cols), reports_(reports), shows_(shows)
    {
        rows_.resize(static_cast<std::size_t>(rows));
    }

    void write(const std::string& bytes)
    {
        for (const char c : bytes) {
            feed(static_cast<unsigned char>(c));
        }
    }

    void resize(int rows, int cols)
    {
        height_ = rows;
        reflow(static_cast<std::size_t>(cols));
        width_ = cols;
        while (rows_.size() < static_cast<std::size_t>(top_) + static_cast<std::size_t>(height_)) {
            rows_.emplace_back();
        }
    }

    [[nodiscard]] Screen screen() const
    {
        Screen shown{{}, cursorRow_ - top_, cursorColumn_};
        for (int row = top_; row < top_ + height_; ++row) {
            std::string text;
            for (const std::string& cell : rows_[static_cast<std::size_t>(row)].cells) {
                text += cell.empty() ? " " : cell;
            }
            text.erase(text.find_last_not_of(' ') + 1);
            shown.rows.push_back(text);
        }
        return shown;
    }

    // The column the terminal gives as the cursor's when asked.
    [[nodiscard]] int reportedColumn() const { return cursorColumn_ + (reportedAhead_ ? 1 : 0); }

private:
    struct Row {
        std::vector<std::string> cells;  // "" for a blank cell
        bool wrapped = false;            // goes on on the next row by the right margin
    };

    enum class Stage { text, escape, csi };

    Row& cursorRow() { return rows_[static_cast<std::size_t>(cursorRow_)]; }

    void feed(unsigned char byte)
    {
        if (stage_ == Stage::escape) {
            stage_ = byte == '[' ? Stage::csi : Stage::text;
            parameters_.clear();
            if (byte == 'D') {
                reportedAhead_ = false;
                lineFeed();  // index: down a row, the line kept whole
            }
            return;
        }
        if (stage_ == Stage::csi) {
            if (byte >= 0x40 && byte <= 0x7e) {
                stage_ = Stage::text;
                control(static_cast<char>(byte));
            } else {
                parameters_ += static_cast<char>(byte);
            }
            return;
        }
        if (byte == 0x1b) {
            flushCharacter();
            stage_ = Stage::escape;
            return;
        }
        reportedAhead_ = false;  // the cursor moves
        if (byte == '\r') {
            cursorColumn_ = 0;
            wrapPending_ = false;
        } else if (byte == '\n') {
            // Kitty takes a line feed as the end of the line it leaves
            // (tmux does not): a drawing right here is right at both.
            cursorRow().wrapped = false;
            lineFeed();
        } else if (byte == '\b') {
            cursorColumn_ = std::max(0, cursorColumn_ - 1);
            wrapPending_ = false;
        } else if (byte == '\t') {
            cursorColumn_ = std::min(width_ - 1, (cursorColumn_ / 8 + 1) * 8);
            wrapPending_ = false;
        } else if (byte >= 0x20) {
            character_ += static_cast<char>(byte);
            if (isCharacterWhole()) {
                flushCharacter();
            }
        }
    }

    [[nodiscard]] bool isCharacterWhole() const
    {
        const auto lead = static_cast<unsigned char>(character_[0]);
        const std::size_t size = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
        return character_.size() >= size;
    }

    void flushCharacter()
    {
        if (character_.empty()) {
            return;
        }
        if (wrapPending_) {
            cursorRow().wrapped = true;
            lineFeed();
            cursorColumn_ = 0;
        }
        Row& row = cursorRow();
        if (row.cells.size() <= static_cast<std::size_t>(cursorColumn_)) {
            row.cells.resize(static_cast<std::size_t>(cursorColumn_) + 1);
        }
        row.cells[static_cast<std::size_t>(cursorColumn_)] = character_;
        character_.clear();
        if (cursorColumn_ == width_ - 1) {
            wrapPending_ = true;
        } else {
            ++cursorColumn_;
        }
    }

    void lineFeed()
    {
        wrapPending_ = false;
        ++cursorRow_;
        if (cursorRow_ == top_ + height_) {
            ++top_;  // the top row goes to the scrollback
            rows_.emplace_back();
        }
    }

    [[nodiscard]] int parameter(std::size_t index, int otherwise) const
    {
        std::size_t start = 0;
        for (std::size_t i = 0; i < index; ++i) {
            start = parameters_.find(';', start);
            if (start == std::string::npos) {
                return otherwise;
            }
            ++start;
        }
        const std::string text = parameters_.substr(start, parameters_.find(';', start) - start);
        return text.empty() || text.find_first_not_of("0123456789") != std::string::npos ? otherwise : std::stoi(text);
    }

    static void clearFrom(Row& row, int column)
    {
        if (row.cells.size() > static_cast<std::size_t>(column)) {
            row.cells.resize(static_cast<std::size_t>(column));
        }
        row.wrapped = false;
    }

    void control(char final)
    {
        if (!parameters_.empty() && parameters_[0] == '?') {
            return;  // modes
        }
        const int count = std::max(1, parameter(0, 1));
        switch (final) {
        case 'A':
            cursorRow_ = std::max(top_, cursorRow_ - count);
            break;
        case 'B':
            cursorRow_ = std::min(top_ + height_ - 1, cursorRow_ + count);
            break;
        case 'C':
            cursorColumn_ = std::min(width_ - 1, cursorColumn_ + count);
            break;
        case 'D':
            cursorColumn_ = std::max(0, cursorColumn_ - count);
            break;
        case 'G':
            cursorColumn_ = std::min(width_, count) - 1;
            break;
        case 'H':
            cursorRow_ = top_ + std::min(height_, count) - 1;
            cursorColumn_ = std::min(width_, std::max(1, parameter(1, 1))) - 1;
            break;
        case 'K':
            clearFrom(cursorRow(), cursorColumn_);
            break;
        case 'J':
            if (shows_ == ReflowShows::cursorOnItsRow && cursorRow_ == top_ && cursorColumn_ == 0 &&
                parameter(0, 0) == 0) {
                clearIntoScrollback();
                break;
            }
            clearFrom(cursorRow(), cursorColumn_);
            for (auto row = static_cast<std::size_t>(cursorRow_) + 1; row < rows_.size(); ++row) {
                rows_[row] = Row{};
            }
            break;
        default:
            return;
        }
        wrapPending_ = false;
        reportedAhead_ = false;
    }

    // The screen's rows up to the last that holds anything go to the
    // scrollback; the cursor stays at the first cell of a screen of blanks.
    void clearIntoScrollback()
    {
        int used = top_;
        for (int row = top_; row < top_ + height_; ++row) {
            if (!rows_[static_cast<std::size_t>(row)].cells.empty()) {
                used = row + 1;
            }
        }
        rows_.resize(static_cast<std::size_t>(used));
        rows_.resize(static_cast<std::size_t>(used) + static_cast<std::size_t>(height_));
        top_ = used;
        cursorRow_ = top_;
    }

    // The cells of the line whose first row is `row`, its wrapped rows
    // joined; `row` is left at the next line's first. Returns the cursor's
    // place in the line, or npos where the cursor is on another.
    std::size_t takeLine(std::size_t& row, std::vector<std::string>& line) const
    {
        std::size_t cursorAt = std::string::npos;
        const std::size_t first = row;
        for (;; ++row) {
            const Row& part = rows_[row];
            if (static_cast<int>(row) == cursorRow_) {
                cursorAt = (row - first) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(cursorColumn_) +
                           (wrapPending_ ? 1 : 0);
            }
            std::vector<std::string> cells = part.cells;
            if (part.wrapped) {
                cells.resize(static_cast<std::size_t>(width_));
            }
            line.insert(line.end(), cells.begin(), cells.end());
            if (!part.wrapped || row + 1 == rows_.size()) {
                ++row;
                return cursorAt;
            }
        }
    }

    // The lines laid out again `cols` wide, the cursor at its place in its
    // line; the rows below the cursor's that hold nothing are dropped.
    void reflow(std::size_t cols)
    {
        std::vector<Row> laidOut;
        int newCursorRow = 0;
        int newCursorColumn = 0;
        std::size_t row = 0;
        while (row < rows_.size()) {
            std::vector<std::string> line;
            const std::size_t first = row;
            const std::size_t cursorAt = takeLine(row, line);
            const std::size_t rowsOfLine = std::max<std::size_t>(
                1, (std::max(line.size(), cursorAt == std::string::npos ? 0 : cursorAt + 1) + cols - 1) / cols);
            for (std::size_t i = 0; i < rowsOfLine; ++i) {
                Row part;
                const std::size_t from = std::min(line.size(), i * cols);
                const std::size_t to = std::min(line.size(), from + cols);
                part.cells.assign(line.begin() + static_cast<std::ptrdiff_t>(from),
                                  line.begin() + static_cast<std::ptrdiff_t>(to));
                part.wrapped = i + 1 < rowsOfLine;
                laidOut.push_back(part);
            }
            if (cursorAt != std::string::npos) {
                newCursorRow = static_cast<int>(laidOut.size() - rowsOfLine + cursorAt / cols);
                newCursorColumn = static_cast<int>(cursorAt % cols);
                const auto shown =
                    std::find_if(line.rbegin(), line.rend(), [](const std::string& cell) { return !cell.empty(); });
                const auto lineEnd = static_cast<std::size_t>(line.rend() - shown);
                reportedAhead_ = reports_ == CursorReports::offByOneAfterReflow &&
                                 (row - first > 1 || rowsOfLine > 1) && cursorAt < lineEnd;
                // Kitty 0.26 puts a cursor that stood on one of a line's
                // middle rows, or at the end of its first, on the line's
                // last row, and tells that place (its column there varies:
                // here, the row's first).
                const std::size_t oldRow = static_cast<std::size_t>(cursorRow_) - first;
                const std::size_t oldLast = row - first - 1;
                const bool middle =
                    (oldRow > 0 && oldRow < oldLast) || (oldRow == 0 && oldLast > 0 && cursorColumn_ == width_ - 1);
                if (reports_ == CursorReports::offByOneAfterReflow && middle) {
                    newCursorRow = static_cast<int>(laidOut.size()) - 1;
                    newCursorColumn = 0;
                    reportedAhead_ = false;
                }
            }
        }
        while (static_cast<int>(laidOut.size()) > newCursorRow + 1 && laidOut.back().cells.empty() &&
               !laidOut.back().wrapped) {
            laidOut.pop_back();
        }
        const int cursorOnScreen = cursorRow_ - top_;
        rows_ = laidOut;
        cursorRow_ = newCursorRow;
        cursorColumn_ = newCursorColumn;
        wrapPending_ = false;
        if (shows_ == ReflowShows::cursorOnItsRow) {
            top_ = std::max(0, cursorRow_ - cursorOnScreen);
            rows_.resize(std::max(rows_.size(), static_cast<std::size_t>(top_) + static_cast<std::size_t>(height_)));
            return;
        }
        top_ = std::max(0, static_cast<int>(rows_.size()) - height_);
        top_ = std::min(top_, cursorRow_);
    }

    int height_;
    int width_;
    std::vector<Row> rows_;  // the scrollback's, then the screen's from top_
    int top_ = 0;
    int cursorRow_ = 0;  // in rows_
    int cursorColumn_ = 0;
    bool wrapPending_ = false;  // the last column written, the cursor waits on it
    CursorReports reports_;
    ReflowShows shows_;
    bool reportedAhead_ = false;  // the cursor's place is given one column to the right
    Stage stage_ = Stage::text;
    std::string parameters_;
    std::string character_;
};

// `output` in UTF-8 on a reflowing screen of `rows` by `cols` to begin with.
inline ReflowingScreen reflowingAfter(const std::string& output, int rows, int cols, const std::vector<Resize>& resizes,
                                      CursorReports reports = CursorReports::asShown,
                                      ReflowShows shows = ReflowShows::lastRows)
{
    ReflowingScreen screen(rows, cols, reports, shows);
    std::size_t done = 0;
    for (const Resize& resize : resizes) {
        screen.write(output.substr(done, resize.at - done));
        done = resize.at;
        screen.resize(resize.rows, resize.cols);
    }
    screen.write(output.substr(done));
    return screen;
}

inline Screen renderReflowing(const std::string& output, int rows, int cols, const std::vector<Resize>& resizes = {})
{
    return reflowingAfter(output, rows, cols, resizes).screen();
}
