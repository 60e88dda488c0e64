#pragma once

#include <cerrno>
#include <iconv.h>
#include <stdexcept>
#include <string>
#include <string_view>

// Converts between character sets with the C library's iconv, so that the
// tests check the program's own tables against an independent converter.
inline std::string convertWithIconv(std::string_view text, const char* to, const char* from)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        throw std::runtime_error(std::string("iconv cannot convert to ") + to);
    }
    std::string out(text.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    const std::size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (result == static_cast<std::size_t>(-1)) {
        throw std::runtime_error("text cannot be converted");
    }
    out.resize(out.size() - outLeft);
    return out;
}

inline std::string toCp866(std::u8string_view utf8)
{
    return convertWithIconv({reinterpret_cast<const char*>(utf8.data()), utf8.size()}, "IBM866", "UTF-8");
}
