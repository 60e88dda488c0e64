#pragma once

#include <histedit.h>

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
    void* library;
    // Looked up when first needed (lookUpWideLine): a run that never
    // resizes the window does without it.
    decltype(&el_wline) wideLine;
};

// Loads libedit by the name its run-time package has (libedit.so.2, without
// its development files too) and looks its functions up; false if any is
// missing. The library stays loaded for the rest of the run.
bool loadLibedit(Libedit& lib);

// Looks up el_wline in the library loaded; false if it is missing.
bool lookUpWideLine(Libedit& lib);
