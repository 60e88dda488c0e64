// An audit module for the dynamic loader (LD_AUDIT): the loader then finds no
// libedit anywhere on its search path, as on a system without the package.

#include <cstdint>
#include <cstring>
#include <link.h>

extern "C" unsigned int la_version(unsigned int /*version*/)
{
    return LAV_CURRENT;
}

extern "C" char* la_objsearch(const char* name, std::uintptr_t* /*cookie*/, unsigned int /*flag*/)
{
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-const-cast): the loader's audit interface hands the name back as char*
    return std::strstr(name, "libedit.so") != nullptr ? nullptr : const_cast<char*>(name);
}
