#pragma once

class TerminalHold;

// Reads one key press from the terminal held, in raw mode: its code, as
// waitForKey gives it, or -1 if reading fails.
int readKey(TerminalHold& terminal);
