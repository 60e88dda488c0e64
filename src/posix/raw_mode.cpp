#include "posix/raw_mode.h"

termios rawModeOf(const termios& user, const termios& /*base*/)
{
    termios mode = user;
    // No break, parity or eighth-bit handling of the input: every byte as
    // it came. Enter stays CR (no INLCR, IGNCR, ICRNL). No flow control
    // (IXON, IXOFF): Ctrl+S and Ctrl+Q are keys like the others.
    mode.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
    // No line input (ICANON) and no echo (ECHO, ECHONL): one key, unseen.
    // No signal keys (ISIG): Ctrl+C, Ctrl+Z and Ctrl+\ are keys. No
    // extended input processing (IEXTEN): Ctrl+V and Ctrl+O are keys too.
    mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
    // Eight bits a character, no parity: a UTF-8 or KOI8-R byte whole.
    mode.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    mode.c_cflag |= CS8;
    // A read returns as soon as one byte has come, and waits for it.
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    // The output is left as it was (OPOST, ONLCR): the texts were written in
    // the user's mode and a line break must stay one.
    return mode;
}

bool isRaw(const termios& mode)
{
    const termios raw = rawModeOf(mode, mode);
    return mode.c_iflag == raw.c_iflag && mode.c_lflag == raw.c_lflag && mode.c_cflag == raw.c_cflag &&
           mode.c_cc[VMIN] == raw.c_cc[VMIN] && mode.c_cc[VTIME] == raw.c_cc[VTIME];
}
