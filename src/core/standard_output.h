#pragma once

#include <cstddef>
#include <iostream>
#include <streambuf>

// Sits under std::cout while it lives and hands every byte written there to
// `Writer`, the platform's way of showing the code page 866 texts:
// `bool put(const char*, std::size_t)` takes bytes, `bool flush()` sends on
// what it holds. Both return false once the output has failed.
template <class Writer>
class StandardOutput final : public std::streambuf {
public:
    StandardOutput() : previous_(std::cout.rdbuf(this)) {}
    StandardOutput(const StandardOutput&) = delete;
    StandardOutput& operator=(const StandardOutput&) = delete;

    // std::cout outlives this object and is flushed once more at exit.
    ~StandardOutput() override
    {
        writer_.flush();
        std::cout.rdbuf(previous_);
    }

protected:
    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof())) {
            return traits_type::not_eof(c);
        }
        const char byte = traits_type::to_char_type(c);
        return writer_.put(&byte, 1) ? c : traits_type::eof();
    }

    std::streamsize xsputn(const char* text, std::streamsize count) override
    {
        return writer_.put(text, static_cast<std::size_t>(count)) ? count : 0;
    }

    int sync() override { return writer_.flush() ? 0 : -1; }

private:
    Writer writer_;
    std::streambuf* previous_;
};
