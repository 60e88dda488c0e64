#include "console.h"

#include <iostream>

#include "core/dialogue.h"

int main()
{
    // The standard streams read and write their own buffers rather than one
    // C stdio call a character: nothing in the program uses stdio on them.
    // It comes first, as it puts new buffers under the streams.
    std::ios::sync_with_stdio(false);
    prepareEditedInput();
    prepareStandardOutput();
    runDialogue(std::cin, std::cout);
    return waitForKey();
}
