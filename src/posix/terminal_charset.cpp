#include "posix/terminal_charset.h"

#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>  // NOLINT(modernize-deprecated-headers): newlocale() is POSIX's, declared here
#include <optional>
#include <string>
#include <string_view>

#include "core/cp866.h"
#include "core/utf8.h"

// A multi-byte set's converter: its iconv descriptor, open for the rest of
// the run.
struct Converter {
    iconv_t descriptor;
};

namespace {

// The locale name the C library would take for LC_CTYPE.
std::string_view ctypeLocaleName()
{
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            return value;
        }
    }
    return {};
}

// Whether the codeset part of `language_TERRITORY.codeset@modifier` is
// UTF-8, compared as the C library compares codesets: case and punctuation
// aside.
bool namesUtf8(std::string_view name)
{
    if (name.find('/') != std::string_view::npos) {
        return false;  // a path to a locale's files: only loading tells
    }
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) {
        return false;
    }
    std::string codeset;
    for (const char c : name.substr(dot + 1, name.find('@', dot) - dot - 1)) {
        if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
            codeset += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return codeset == "utf8";
}

// The codeset of the locale the environment selects for LC_CTYPE, or an
// empty string if that locale cannot be loaded.
std::string lookUpCodeset()
{
    // Loading a locale costs more than the rest of the start-up. A name that
    // says UTF-8 needs none: the locale is UTF-8 or missing, and either way
    // the texts are written in UTF-8. The C locale needs none either.
    const std::string_view name = ctypeLocaleName();
    if (name.empty() || name == "C" || name == "POSIX") {
        return "ANSI_X3.4-1968";
    }
    if (namesUtf8(name)) {
        return "UTF-8";
    }
    locale_t locale = newlocale(LC_CTYPE_MASK, "", nullptr);
    if (locale == nullptr) {
        return {};
    }
    std::string codeset = nl_langinfo_l(CODESET, locale);
    freelocale(locale);
    return codeset;
}

const std::string& environmentCodeset()
{
    static const std::string codeset = lookUpCodeset();
    return codeset;
}

// How the texts are brought into a codeset: as they are, by a table, or by iconv.
enum class CodesetFamily { utf8, cp866, other };

CodesetFamily familyOf(const std::string& codeset)
{
    if (codeset == "UTF-8" || codeset.empty() || codeset == "ANSI_X3.4-1968") {
        return CodesetFamily::utf8;
    }
    if (codeset == "IBM866" || codeset == "CP866") {
        return CodesetFamily::cp866;
    }
    return CodesetFamily::other;
}

// The texts in UTF-8, the most common case, made at compile time.
constexpr OutputEncoding utf8Encoding = [] {
    OutputEncoding output{};
    for (std::size_t i = 0; i < output.size(); ++i) {
        const Utf8Bytes encoded = encodeUtf8(cp866::upperHalf[i]);
        for (std::size_t k = 0; k < encoded.size; ++k) {
            output[i].bytes[k] = encoded.bytes[k];
        }
        output[i].size = encoded.size;
    }
    return output;
}();

// iconv_open's failure value is (iconv_t)-1.
bool opened(iconv_t cd)
{
    return cd != reinterpret_cast<iconv_t>(-1);  // NOLINT(*-reinterpret-cast,performance-no-int-to-ptr)
}

// Converts `in` with `cd` from its initial state; the number of bytes written
// to `out`, or -1 with errno set by iconv.
long convert(iconv_t cd, const unsigned char* in, std::size_t inSize, char* out, std::size_t outSize)
{
    // iconv takes char** for the input, which it only reads: it is given a copy.
    std::array<char, 8> input{};
    if (inSize > input.size()) {
        errno = E2BIG;
        return -1;
    }
    for (std::size_t k = 0; k < inSize; ++k) {
        input[k] = static_cast<char>(in[k]);
    }
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* inPtr = input.data();
    char* outPtr = out;
    std::size_t outLeft = outSize;
    if (iconv(cd, &inPtr, &inSize, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
        return -1;
    }
    // Close any shift state so that the character stands on its own.
    if (iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
        return -1;
    }
    return static_cast<long>(outSize - outLeft);
}

// Each character of code page 866 converted on its own; one the codeset
// lacks becomes "?". False if iconv does not know the codeset.
bool encodeByIconv(OutputEncoding& output, const std::string& codeset)
{
    iconv_t cd = iconv_open(codeset.c_str(), "UTF-32LE");
    if (!opened(cd)) {
        return false;
    }
    for (std::size_t i = 0; i < output.size(); ++i) {
        const char32_t code = cp866::upperHalf[i];
        const std::array<unsigned char, 4> in = {static_cast<unsigned char>(code & 0xFFU),
                                                 static_cast<unsigned char>((code >> 8U) & 0xFFU),
                                                 static_cast<unsigned char>((code >> 16U) & 0xFFU), 0};
        auto& out = output[i];
        const long size = convert(cd, in.data(), in.size(), out.bytes.data(), out.bytes.size());
        if (size <= 0) {
            out.bytes[0] = '?';
            out.size = 1;
        } else {
            out.size = static_cast<std::size_t>(size);
        }
    }
    iconv_close(cd);
    return true;
}

// The code page 866 code of what `bytes` decode to from the terminal's set.
std::optional<int> codeByIconv(iconv_t cd, const unsigned char* bytes, std::size_t count)
{
    std::array<char, 8> wide{};
    const long size = convert(cd, bytes, count, wide.data(), wide.size());
    if (size < 0) {
        if (errno == EINVAL) {
            return std::nullopt;  // the start of a longer character
        }
        return cp866::unmappable;
    }
    if (size < 4) {
        return cp866::unmappable;
    }
    char32_t code = 0;
    for (std::size_t k = 4; k-- > 0;) {
        code = (code << 8U) | static_cast<unsigned char>(wide[k]);
    }
    return cp866::keyCodeOf(code);
}

std::optional<int> decodeByIconv(Converter* converter, const unsigned char* bytes, std::size_t count)
{
    return codeByIconv(converter->descriptor, bytes, count);
}

const OutputEncoding& makeOutputEncoding()
{
    const std::string& codeset = environmentCodeset();
    const CodesetFamily family = familyOf(codeset);
    if (family == CodesetFamily::utf8) {
        return utf8Encoding;
    }
    static OutputEncoding output{};
    if (family == CodesetFamily::cp866) {
        for (std::size_t i = 0; i < output.size(); ++i) {
            output[i] = {{static_cast<char>(0x80 + i)}, 1};
        }
    } else if (!encodeByIconv(output, codeset)) {
        return utf8Encoding;
    }
    return output;
}

ByteCodes identityCodes()
{
    ByteCodes codes{};
    for (std::size_t i = 0; i < codes.size(); ++i) {
        codes[i] = static_cast<signed char>(static_cast<unsigned char>(i));
    }
    return codes;
}

// For a codeset other than UTF-8 and code page 866: a table if every byte
// is a character of its own (KOI8-R, CP1251), iconv for a multi-byte one.
TextDecoding decodingByIconv(const std::string& codeset)
{
    iconv_t cd = iconv_open("UTF-32LE", codeset.c_str());
    if (!opened(cd)) {
        return Utf8Decoding{};
    }
    static ByteCodes codes{};
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(i);
        const std::optional<int> code = codeByIconv(cd, &byte, 1);
        if (!code) {
            static Converter converter{cd};  // kept open for the rest of the run
            return ConverterDecoding{decodeByIconv, &converter};
        }
        codes[i] = static_cast<signed char>(*code);
    }
    iconv_close(cd);
    return ByteTableDecoding{&codes};
}

TextDecoding makeInputDecoding()
{
    const std::string& codeset = environmentCodeset();
    switch (familyOf(codeset)) {
    case CodesetFamily::utf8:
        return Utf8Decoding{};
    case CodesetFamily::cp866: {
        static const ByteCodes identity = identityCodes();
        return ByteTableDecoding{&identity};
    }
    case CodesetFamily::other:
        break;
    }
    return decodingByIconv(codeset);
}

}  // namespace

const OutputEncoding& terminalOutputEncoding()
{
    static const OutputEncoding& output = makeOutputEncoding();
    return output;
}

const TextDecoding& terminalInputDecoding()
{
    static const TextDecoding input = makeInputDecoding();
    return input;
}

bool selectTerminalCharsetForCtype()
{
    const std::string& codeset = environmentCodeset();
    // Where the environment's locale gives the set (not UTF-8 assumed for
    // the C locale or one that cannot be loaded), that locale.
    if (familyOf(codeset) != CodesetFamily::utf8 || codeset == "UTF-8") {
        if (std::setlocale(LC_CTYPE, "") != nullptr && codeset == nl_langinfo(CODESET)) {
            return true;
        }
    }
    if (std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) {
        return true;
    }
    std::setlocale(LC_CTYPE, "C");
    return false;
}
