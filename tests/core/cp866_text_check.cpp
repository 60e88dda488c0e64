// Not built: the tests only compile it. A text of the program is made at
// compile time, and a byte that breaks UTF-8 must stop the compilation
// there, not become some character of the code page.

#include "core/cp866.h"

#ifdef MALFORMED
constexpr auto text = cp866::text(u8"\xD0\x41");  // a lead byte, and no continuation byte after it
#else
constexpr auto text = cp866::text(u8"\xD0\x90");  // А
static_assert(text.view() == "\x80");
#endif
