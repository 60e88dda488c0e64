/* The least a program can do between a key and its end: the terminal's
   line input and echo switched off, one byte read, the mode put back. The
   floor sphere's key latency is measured against, in the same run. */
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

int main(void)
{
    int terminal = open("/dev/tty", O_RDWR | O_NOCTTY);
    struct termios saved;
    if (terminal < 0 || tcgetattr(terminal, &saved) != 0) {
        return -1;
    }
    struct termios raw = saved;
    raw.c_lflag &= ~(tcflag_t)(ICANON | ECHO | ISIG);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(terminal, TCSANOW, &raw);
    unsigned char key = 0;
    const ssize_t n = read(terminal, &key, 1);
    tcsetattr(terminal, TCSANOW, &saved);
    return n == 1 ? key : -1;
}
