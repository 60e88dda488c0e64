#pragma once

// Reads one key press from a terminal in raw mode: its code, as waitForKey
// gives it, or -1 if reading fails.
int readKey(int terminal);
