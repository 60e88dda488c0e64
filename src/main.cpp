#include <iostream>

#include "console.h"
#include "core/dialogue.h"

int main()
{
    prepareEditedInput();
    prepareStandardOutput();
    runDialogue(std::cin, std::cout);
    return waitForKey();
}
