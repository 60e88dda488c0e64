#include <iostream>

#include "console.h"
#include "dialogue.h"

int main()
{
    prepareStandardInput();
    prepareStandardOutput();
    runDialogue(std::cin, std::cout);
    return waitForKey();
}
