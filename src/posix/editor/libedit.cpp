#include "posix/editor/libedit.h"

#include <dlfcn.h>

namespace {

template <class Function>
bool lookUp(void* library, const char* name, Function& function)
{
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): dlsym hands functions over as void*
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

}  // namespace

bool loadLibedit(Libedit& lib)
{
    // Its functions are bound on their first call, as for a program linked
    // with it: binding them all at once costs more than the whole dialogue.
    void* library = dlopen("libedit.so.2", RTLD_LAZY | RTLD_LOCAL);
    lib.library = library;
    return library != nullptr && lookUp(library, "el_init", lib.init) && lookUp(library, "el_end", lib.end) &&
           lookUp(library, "el_gets", lib.gets) && lookUp(library, "el_set", lib.set) &&
           lookUp(library, "el_get", lib.get) && lookUp(library, "el_resize", lib.resize) &&
           lookUp(library, "el_line", lib.line) && lookUp(library, "el_cursor", lib.cursor) &&
           lookUp(library, "el_deletestr", lib.deleteString) && lookUp(library, "history_init", lib.historyInit) &&
           lookUp(library, "history_end", lib.historyEnd) && lookUp(library, "history", lib.historyOf);
}

bool lookUpWideLine(Libedit& lib)
{
    return lib.wideLine != nullptr || (lib.library != nullptr && lookUp(lib.library, "el_wline", lib.wideLine));
}
