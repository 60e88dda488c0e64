#pragma once

// Whether the C library the program runs with has its gconv modules, through
// which iconv converts to and from every character set but UTF-8. The
// riscv64 cross build runs with the cross compiler's own C library, which
// has none: the cases that need them are skipped there, saying why.

inline constexpr bool withoutGconvModules =
#ifdef SPHERE_WITHOUT_GCONV_MODULES
    true;
#else
    false;
#endif

inline constexpr const char* whyWithoutGconvModules =
    "the C library the program runs with has no gconv modules (the riscv64 cross compiler's own): "
    "its iconv cannot convert to IBM866, KOI8-R, CP1251 or GB18030";
