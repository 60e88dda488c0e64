/*
 * Runs the dialogue on the prepared standard streams.
 */
#include <iostream>

#include "console.h"
#include "dialogue.h"

int main()
{
    prepareEditedInput();
    // Must precede the dialogue's output: it replaces std::cout's buffer.
    prepareStandardOutput();
    runDialogue(std::cin, std::cout);
    return waitForKey();
}
