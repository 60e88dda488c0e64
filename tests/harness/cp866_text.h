#pragma once

// Converts with the platform's own converter (iconv from the C library, or
// the code page functions of Windows), so that the tests check the program's
// tables against an independent implementation.

#include <stdexcept>
#include <string>
#include <string_view>

// The bytes of a UTF-8 literal as a plain string.
inline std::string utf8(std::u8string_view text)
{
    // char may alias anything, so the char8_t bytes may be read as char.
    return {reinterpret_cast<const char*>(text.data()), text.size()};  // NOLINT(*-reinterpret-cast)
}

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

inline std::string toCp866(std::u8string_view text)
{
    const std::string in = utf8(text);
    const int inSize = static_cast<int>(in.size());
    std::wstring wide(in.size() + 1, L'\0');
    const int wideSize = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, in.data(), inSize, wide.data(),
                                             static_cast<int>(wide.size()));
    std::string out(in.size() + 1, '\0');
    BOOL lost = FALSE;
    const int size =
        WideCharToMultiByte(866, 0, wide.data(), wideSize, out.data(), static_cast<int>(out.size()), nullptr, &lost);
    if ((wideSize == 0 && inSize != 0) || lost != FALSE) {
        throw std::runtime_error("text cannot be converted");
    }
    out.resize(static_cast<std::size_t>(size));
    return out;
}

// Code page 866 bytes as UTF-8.
inline std::string fromCp866(std::string_view text)
{
    const int inSize = static_cast<int>(text.size());
    std::wstring wide(text.size() + 1, L'\0');
    const int wideSize = MultiByteToWideChar(866, 0, text.data(), inSize, wide.data(), static_cast<int>(wide.size()));
    std::string out(text.size() * 3 + 1, '\0');
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideSize, out.data(), static_cast<int>(out.size()),
                                         nullptr, nullptr);
    if (size == 0 && inSize != 0) {
        throw std::runtime_error("text cannot be converted");
    }
    out.resize(static_cast<std::size_t>(size));
    return out;
}

inline char32_t unicodeOfCp866(unsigned char byte)
{
    const char in = static_cast<char>(byte);
    wchar_t wide = 0;
    MultiByteToWideChar(866, 0, &in, 1, &wide, 1);
    return static_cast<char32_t>(wide);
}

#else
#include <iconv.h>

inline std::string convertWithIconv(std::string_view text, const char* to, const char* from)
{
    iconv_t cd = iconv_open(to, from);
    // iconv_open's failure value is (iconv_t)-1.
    if (cd == reinterpret_cast<iconv_t>(-1)) {  // NOLINT(*-reinterpret-cast,performance-no-int-to-ptr)
        throw std::runtime_error(std::string("iconv cannot convert to ") + to);
    }
    std::string out(text.size() * 4 + 16, '\0');
    std::string in(text);  // iconv takes char** for the input
    char* inPtr = in.data();
    std::size_t inLeft = in.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    const std::size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (result == static_cast<std::size_t>(-1)) {
        throw std::runtime_error("text cannot be converted");
    }
    out.resize(out.size() - outLeft);
    return out;
}

inline std::string toCp866(std::u8string_view text)
{
    return convertWithIconv(utf8(text), "IBM866", "UTF-8");
}

// Code page 866 bytes as UTF-8.
inline std::string fromCp866(std::string_view text)
{
    return convertWithIconv(text, "UTF-8", "IBM866");
}

inline char32_t unicodeOfCp866(unsigned char byte)
{
    const std::string utf32 = convertWithIconv(std::string(1, static_cast<char>(byte)), "UTF-32LE", "IBM866");
    char32_t code = 0;
    for (std::size_t i = utf32.size(); i-- > 0;) {
        code = (code << 8U) | static_cast<unsigned char>(utf32[i]);
    }
    return code;
}
#endif
