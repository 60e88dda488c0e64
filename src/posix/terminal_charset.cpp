#include "posix/terminal_charset.h"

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
#include <utility>

#include "core/cp866.h"
#include "core/utf8.h"
#include "posix/code_pages.h"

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
// aside. One plain pass: it runs before anything else of the program calls
// into the C library, and each first call costs a symbol look-up.
bool namesUtf8(std::string_view name)
{
    constexpr std::string_view utf8 = "utf8";
    bool inCodeset = false;
    bool afterCodeset = false;
    std::size_t matched = 0;
    for (const char c : name) {
        if (c == '/') {
            return false;  // a path to a locale's files: only loading tells
        }
        if (!inCodeset || afterCodeset) {
            inCodeset = inCodeset || c == '.';
            continue;
        }
        if (c == '@') {
            afterCodeset = true;
            continue;
        }
        const bool upper = c >= 'A' && c <= 'Z';
        const char lower = upper ? static_cast<char>(c - 'A' + 'a') : c;
        if ((lower < 'a' || lower > 'z') && (c < '0' || c > '9')) {
            continue;
        }
        if (matched == utf8.size() || lower != utf8[matched]) {
            return false;
        }
        ++matched;
    }
    return matched == utf8.size();
}

// What the environment's locale tells of the terminal's character set.
struct TerminalCharset {
    enum class Kind : unsigned char {
        utf8Assumed,  // the C locale's ASCII, or a locale that cannot be loaded
        utf8,
        codePage,  // one of codePages::all, written and read by its tables
        converted  // any other, by iconv
    };
    Kind kind = Kind::utf8Assumed;
    std::string codeset;   // as the locale names it; empty where UTF-8 is assumed
    std::size_t page = 0;  // for a code page: its place in codePages::all
};

// A code page's name as a constant of its own: the program keeps no table
// of pointers to relocate at start-up.
template <std::size_t Page>
constexpr std::string_view codesetOfPage = codePages::all[Page].codeset;

// The place in codePages::all of the code page a codeset names.
template <std::size_t... Page>
std::optional<std::size_t> codePageNamed(std::string_view codeset, std::index_sequence<Page...> /*pages*/)
{
    if (codeset == "CP866") {
        codeset = "IBM866";  // the same set by another name
    }
    std::optional<std::size_t> found;
    static_cast<void>(((codeset == codesetOfPage<Page> && (found = Page, true)) || ...));
    return found;
}

std::optional<std::size_t> codePageNamed(std::string_view codeset)
{
    return codePageNamed(codeset, std::make_index_sequence<codePages::all.size()>());
}

TerminalCharset charsetOf(std::string codeset)
{
    using Kind = TerminalCharset::Kind;
    if (codeset == "ANSI_X3.4-1968") {
        return {};  // ASCII, the C locale's set
    }
    if (codeset == "UTF-8") {
        return {Kind::utf8, std::move(codeset)};
    }
    if (const std::optional<std::size_t> page = codePageNamed(codeset)) {
        return {Kind::codePage, std::move(codeset), *page};
    }
    return {Kind::converted, std::move(codeset)};
}

TerminalCharset lookUpCharset()
{
    // Loading a locale costs more than the rest of the start-up. A name that
    // says UTF-8 needs none: the locale is UTF-8 or missing, and either way
    // the texts are written in UTF-8. The C locale needs none either.
    const std::string_view name = ctypeLocaleName();
    if (name.empty() || name == "C" || name == "POSIX") {
        return {};
    }
    if (namesUtf8(name)) {
        return {TerminalCharset::Kind::utf8, "UTF-8"};
    }
    locale_t locale = newlocale(LC_CTYPE_MASK, "", nullptr);
    if (locale == nullptr) {
        return {};
    }
    std::string codeset = nl_langinfo_l(CODESET, locale);
    freelocale(locale);
    return charsetOf(std::move(codeset));
}

const TerminalCharset& terminalCharset()
{
    static const TerminalCharset charset = lookUpCharset();
    return charset;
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

// Converts `in` with `cd` from its initial state, and leaves it there; the
// number of bytes written to `out`, or -1 with errno set by iconv.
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
    char* inPtr = input.data();
    char* outPtr = out;
    std::size_t outLeft = outSize;
    // Closing any shift state makes the character stand on its own, and
    // puts the state back to the initial one; a failure is followed by a
    // reset, so that the next call starts from it too.
    if (iconv(cd, &inPtr, &inSize, &outPtr, &outLeft) == static_cast<std::size_t>(-1) ||
        iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
        const int error = errno;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        errno = error;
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

// The tables of the code pages kept as data, made at compile time.
constexpr auto pageEncodings = [] {
    std::array<OutputEncoding, codePages::all.size()> encodings{};
    for (std::size_t i = 0; i < encodings.size(); ++i) {
        encodings[i] = encodingIn(codePages::all[i]);
    }
    return encodings;
}();

constexpr auto pageKeyCodes = [] {
    std::array<ByteCodes, codePages::all.size()> codes{};
    for (std::size_t i = 0; i < codes.size(); ++i) {
        codes[i] = keyCodesIn(codePages::all[i]);
    }
    return codes;
}();

const OutputEncoding& makeOutputEncoding()
{
    const TerminalCharset& charset = terminalCharset();
    switch (charset.kind) {
    case TerminalCharset::Kind::utf8Assumed:
    case TerminalCharset::Kind::utf8:
        return utf8Encoding;
    case TerminalCharset::Kind::codePage:
        return pageEncodings[charset.page];
    case TerminalCharset::Kind::converted:
        break;
    }
    static OutputEncoding output{};
    if (!encodeByIconv(output, charset.codeset)) {
        return utf8Encoding;
    }
    return output;
}

// For a set the program does not keep as data: a table if every byte is a
// character of its own (ISO-8859-1, CP1250), iconv for a multi-byte one
// (GB18030).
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
    const TerminalCharset& charset = terminalCharset();
    switch (charset.kind) {
    case TerminalCharset::Kind::utf8Assumed:
    case TerminalCharset::Kind::utf8:
        return Utf8Decoding{};
    case TerminalCharset::Kind::codePage:
        return ByteTableDecoding{&pageKeyCodes[charset.page]};
    case TerminalCharset::Kind::converted:
        break;
    }
    return decodingByIconv(charset.codeset);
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
    const TerminalCharset& charset = terminalCharset();
    // Where the environment's locale gives the set, that locale.
    if (charset.kind != TerminalCharset::Kind::utf8Assumed) {
        if (std::setlocale(LC_CTYPE, "") != nullptr && charset.codeset == nl_langinfo(CODESET)) {
            return true;
        }
    }
    if (std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) {
        return true;
    }
    std::setlocale(LC_CTYPE, "C");
    return false;
}
