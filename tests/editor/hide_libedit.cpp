// An audit module for the dynamic loader (LD_AUDIT): the loader then finds no
// libedit anywhere on its search path, as on a system without the package.
// Built with HIDE_ONLY_UNVERSIONED it hides only the unversioned name
// libedit.so, as on a system with the library (libedit2) but without its
// development package, which alone brings that name.

#include <cstdint>
#include <cstring>
#include <link.h>

namespace {

bool hidden(const char* name)
{
#ifdef HIDE_ONLY_UNVERSIONED
    const char* slash = std::strrchr(name, '/');
    return std::strcmp(slash != nullptr ? slash + 1 : name, "libedit.so") == 0;
#else
    return std::strstr(name, "libedit.so") != nullptr;
#endif
}

}  // namespace

extern "C" unsigned int la_version(unsigned int /*version*/)
{
    return LAV_CURRENT;
}

extern "C" char* la_objsearch(const char* name, std::uintptr_t* /*cookie*/, unsigned int /*flag*/)
{
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-const-cast): the loader's audit interface hands the name back as char*
    return hidden(name) ? nullptr : const_cast<char*>(name);
}
